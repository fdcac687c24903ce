// The compact form of a remembered password. The sign-in sends a password in
// the users' code page 936 (GBK), so every password it can use is a text of
// that code page: each character is one byte 0x01-0x80 or a lead byte
// 0x81-0xFE with one of 190 trail bytes, 24068 codes in all. The compact
// form is the number whose base-24068 digits are those codes, first
// character last, in the fewest little-endian bytes that hold any text of
// that many characters: 259 characters take 472 bytes where UTF-16 takes
// 518, so that the protected form of every such password fits its field.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Bytes that the compact form of a text of `characters` characters takes.
size_t CompactPasswordSize(size_t characters);

// The compact form of text; nothing when a character has no code of its
// own in code page 936 (the text would not come back unchanged).
std::optional<std::string> PackPassword(std::u16string_view text);

// The text of `characters` characters whose compact form is `packed`;
// nothing when packed is not such a form.
std::optional<std::u16string> UnpackPassword(std::string_view packed, size_t characters);
