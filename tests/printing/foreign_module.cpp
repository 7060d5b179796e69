// Stand-ins for a module that is not ours: one with no entry point at all, and one
// (built with TABULINO_OLD_ABI) that has it but speaks another version.
#ifdef TABULINO_OLD_ABI
namespace {
struct OldModule
{
    int abi;
    void *functions[2];
};
const OldModule old{0, {nullptr, nullptr}};
} // namespace
extern "C" __attribute__((visibility("default"))) const void *tabulino_cups_module()
{
    return &old;
}
#else
extern "C" __attribute__((visibility("default"))) int something_else()
{
    return 0;
}
#endif
