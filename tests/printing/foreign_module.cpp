// Stand-ins for a module that is not ours: one with no entry points at all, and one
// (built with TABULINO_OLD_ABI) that has them but speaks another version.
#ifdef TABULINO_OLD_ABI
extern "C" __attribute__((visibility("default"))) int tabulino_cups_abi()
{
    return 0;
}
extern "C" __attribute__((visibility("default"))) int tabulino_cups_default_destination()
{
    return 0;
}
extern "C" __attribute__((visibility("default"))) int tabulino_cups_submit_pdf()
{
    return 0;
}
#else
extern "C" __attribute__((visibility("default"))) int something_else()
{
    return 0;
}
#endif
