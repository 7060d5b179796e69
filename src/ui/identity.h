#pragma once

// Who the program is, in one place: the credits box, the logo's tooltip and the
// packaging files (desktop file, metainfo, Windows version resource) all say the same.
// UTF-8 text; the test of the packaging files compares them with these values.
namespace identity {

inline constexpr char appName[] = "Tabulino";
inline constexpr char version[] = "1.00";
inline constexpr char organisation[] = "nessuna";
// A reserved example domain (RFC 2606): it can never point at somebody else's site.
inline constexpr char webAddress[] = "https://tabulino.example.org/";
inline constexpr char creditLine[] = "\u00a9 2026 gli autori di Tabulino";

} // namespace identity
