/*
 * Converts text to and from two encodings: percent-encoding for query values, and base64 with the
 * standard alphabet and '=' padding. The encoder keeps ASCII letters, digits and "-_.~", turns a
 * space into '+', and writes every other byte as '%' plus two uppercase hex digits. ToHex and
 * FromHex turn single nibbles into hex characters and back for that pair. The base64 decoder
 * builds each group of bits as it reads and stops at the first padding or foreign character.
 */
#include "base64encoder.h"

#include <cctype>

namespace {
// A character's index here is its 6-bit value; base64_decode uses find to map characters back to
// values.
const std::string base64_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "abcdefghijklmnopqrstuvwxyz"
    "0123456789+/";
}  // namespace

// Takes a nibble 0–15; values 10–15 become uppercase 'A'–'F'.
unsigned char ToHex(unsigned char value) {
  return value < 10 ? static_cast<unsigned char>('0' + value)
                    : static_cast<unsigned char>('A' + value - 10);
}

// Letters of either case count up from 10; any other byte gives 0.
unsigned char FromHex(unsigned char digit) {
  if (digit >= 'A' && digit <= 'Z') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'z') return digit - 'a' + 10;
  if (digit >= '0' && digit <= '9') return digit - '0';
  return 0;
}

std::string UrlEncode(const std::string& text) {
  std::string encoded;
  // In the worst case every byte becomes three characters.
  encoded.reserve(text.size() * 3);
  for (unsigned char byte : text) {
    // Only ASCII letters and digits stay; isalnum alone would keep bytes
    // above 127 in some locales.
    if ((byte < 128 && std::isalnum(byte)) || byte == '-' || byte == '_' || byte == '.' ||
        byte == '~') {
      encoded += static_cast<char>(byte);
    } else if (byte == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      // Example: '/' (0x2F) has high nibble 2 and low nibble 15, so it becomes "%2F".
      encoded += static_cast<char>(ToHex(byte >> 4));
      encoded += static_cast<char>(ToHex(byte & 0x0F));
    }
  }
  return encoded;
}

std::string UrlDecode(const std::string& text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      unsigned char high = FromHex(static_cast<unsigned char>(text[i + 1]));
      unsigned char low = FromHex(static_cast<unsigned char>(text[i + 2]));
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

bool is_base64(unsigned char c) { return (c < 128 && std::isalnum(c)) || c == '+' || c == '/'; }

std::string base64_encode(unsigned char const* bytes, unsigned int count) {
  std::string encoded;
  // Four characters for each started group of three bytes: 2 bytes reserve (2+2)/3*4 = 4.
  encoded.reserve((count + 2) / 3 * 4);
  unsigned int i = 0;
  // Only whole three-byte groups; each 24-bit group splits into four 6-bit indices.
  for (; i + 2 < count; i += 3) {
    unsigned int group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    encoded += base64_chars[(group >> 18) & 0x3F];
    encoded += base64_chars[(group >> 12) & 0x3F];
    encoded += base64_chars[(group >> 6) & 0x3F];
    encoded += base64_chars[group & 0x3F];
  }
  // One or two bytes are left: two bytes give three characters and one '=', one byte gives two
  // characters and "==".
  if (i < count) {
    unsigned int group = bytes[i] << 16;
    if (i + 1 < count) group |= bytes[i + 1] << 8;
    encoded += base64_chars[(group >> 18) & 0x3F];
    encoded += base64_chars[(group >> 12) & 0x3F];
    encoded += i + 1 < count ? base64_chars[(group >> 6) & 0x3F] : '=';
    encoded += '=';
  }
  return encoded;
}

std::string base64_decode(std::string const& text) {
  std::string decoded;
  unsigned int group = 0;
  int held = 0;
  for (unsigned char c : text) {
    // Padding or any character outside the alphabet ends decoding, and the rest of the text is
    // ignored.
    if (c == '=' || !is_base64(c)) break;
    // Each character adds 6 bits; after four characters the 24 bits hold three bytes.
    group = (group << 6) | static_cast<unsigned int>(base64_chars.find(static_cast<char>(c)));
    if (++held == 4) {
      decoded += static_cast<char>((group >> 16) & 0xFF);
      decoded += static_cast<char>((group >> 8) & 0xFF);
      decoded += static_cast<char>(group & 0xFF);
      group = 0;
      held = 0;
    }
  }
  // A final group of two or three characters carries one or two bytes.
  if (held == 2) {
    // Two characters hold 12 bits: the top 8 are the byte and the low 4 are fill.
    decoded += static_cast<char>((group >> 4) & 0xFF);
  } else if (held == 3) {
    // Three characters hold 18 bits: the bytes sit at shifts 10 and 2, and the low 2 bits are
    // dropped.
    decoded += static_cast<char>((group >> 10) & 0xFF);
    decoded += static_cast<char>((group >> 2) & 0xFF);
  }
  return decoded;
}
