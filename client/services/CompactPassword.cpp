/*
 * Packs a password into one large base-24068 number. The text goes to code page 936 and back to
 * prove it is exact, and each code becomes one digit. The digits are combined with the first
 * character as the least significant. Unpacking divides the number again and widens the codes.
 * Number does the arithmetic on 32-bit limbs and zeroes them when it is destroyed, and each
 * temporary text is wiped.
 */
#include "CompactPassword.h"

#include <cstdint>
#include <vector>

#include <windows.h>

namespace {

const UINT kPasswordCodePage = 936;
const uint32_t kSingleByteCodes = 0x80;  // 0x01-0x80
const uint32_t kTrailBytes = 190;        // 0x40-0x7E, 0x80-0xFE
// 128 single-byte codes plus 126 lead bytes times 190 trail bytes makes 24068.
const uint32_t kCodes = kSingleByteCodes + (0xFE - 0x81 + 1) * kTrailBytes;

// An unsigned number of any size, least significant 32 bits first. It may
// hold a password, so it wipes itself.
class Number {
 public:
  ~Number() { SecureZeroMemory(limbs_.data(), limbs_.size() * sizeof(uint32_t)); }

  void MultiplyAdd(uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (uint32_t& limb : limbs_) {
      uint64_t product = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry) limbs_.push_back(static_cast<uint32_t>(carry));
  }

  // Divides in place; returns the remainder.
  uint32_t DivideBy(uint32_t divisor) {
    uint64_t remainder = 0;
    for (size_t i = limbs_.size(); i-- > 0;) {
      // This is long division from the most significant limb: the remainder stays below divisor,
      // so part / divisor fits in 32 bits.
      uint64_t part = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    return static_cast<uint32_t>(remainder);
  }

  size_t SignificantBytes() const {
    for (size_t byte = limbs_.size() * 4; byte > 0; --byte)
      if (Byte(byte - 1)) return byte;
    return 0;
  }

  uint8_t Byte(size_t index) const {
    return index / 4 < limbs_.size() ? static_cast<uint8_t>(limbs_[index / 4] >> (8 * (index % 4)))
                                     : 0;
  }

  void SetByte(size_t index, uint8_t value) {
    if (index / 4 >= limbs_.size()) limbs_.resize(index / 4 + 1, 0);
    // The byte is ORed in, so each byte may be set only once on a zeroed number.
    limbs_[index / 4] |= uint32_t{value} << (8 * (index % 4));
  }

  bool IsZero() const { return SignificantBytes() == 0; }

 private:
  std::vector<uint32_t> limbs_;
};

// The digit of the code at bytes[at]; advances at past it. False when the
// bytes hold no code there.
bool NextDigit(const std::string& bytes, size_t& at, uint32_t& digit) {
  auto lead = static_cast<uint8_t>(bytes[at]);
  if (lead >= 0x01 && lead <= 0x80) {
    digit = lead - 0x01u;
    at += 1;
    return true;
  }
  if (lead < 0x81 || lead > 0xFE || at + 1 >= bytes.size()) return false;
  auto trail = static_cast<uint8_t>(bytes[at + 1]);
  if (trail < 0x40 || trail == 0x7F || trail > 0xFE) return false;
  // Trail bytes skip 0x7F: trail 0x40 gives index 0 and 0x80 gives 63, so lead 0x81 with trail
  // 0x40 is digit 128.
  digit = kSingleByteCodes + (lead - 0x81u) * kTrailBytes + (trail < 0x7F ? trail - 0x40u : trail - 0x41u);
  at += 2;
  return true;
}

void AppendCode(uint32_t digit, std::string& bytes) {
  if (digit < kSingleByteCodes) {
    bytes.push_back(static_cast<char>(digit + 0x01));
    return;
  }
  digit -= kSingleByteCodes;
  uint32_t trail = digit % kTrailBytes;
  bytes.push_back(static_cast<char>(0x81 + digit / kTrailBytes));
  // Index 63 and above skips 0x7F, so 63 becomes 0x80.
  bytes.push_back(static_cast<char>(trail < 0x3F ? trail + 0x40 : trail + 0x41));
}

void Wipe(std::string& text) { SecureZeroMemory(text.data(), text.size()); }
void Wipe(std::u16string& text) { SecureZeroMemory(text.data(), text.size() * sizeof(char16_t)); }

}  // namespace

size_t CompactPasswordSize(size_t characters) {
  if (characters == 0) return 0;
  // The largest form is kCodes^characters - 1, which has as many bytes as
  // kCodes^characters (no power of two).
  Number largest;
  // Starts at 1 and multiplies by kCodes once per character: one character gives 24068, which is
  // 0x5E04 and takes two bytes.
  largest.MultiplyAdd(1, 1);
  for (size_t i = 0; i < characters; ++i) largest.MultiplyAdd(kCodes, 0);
  return largest.SignificantBytes();
}

std::optional<std::string> PackPassword(std::u16string_view text) {
  std::string bytes = winapi::Narrow(text, kPasswordCodePage);
  std::u16string back = winapi::Widen(bytes, kPasswordCodePage);
  bool exact = back == text;
  Wipe(back);
  std::vector<uint32_t> digits;
  // A lead byte without a valid trail byte stops the loop with exact set to false.
  for (size_t at = 0; exact && at < bytes.size();) {
    uint32_t digit = 0;
    exact = NextDigit(bytes, at, digit);
    digits.push_back(digit);
  }
  Wipe(bytes);
  std::optional<std::string> packed;
  // Equal counts mean that each UTF-16 unit became exactly one code.
  if (exact && digits.size() == text.size()) {
    Number number;
    // Horner's rule runs from the last digit, so digits[0] ends up least significant: "A" is code
    // 0x41, digit 64, packed as the bytes 0x40 0x00.
    for (size_t i = digits.size(); i-- > 0;) number.MultiplyAdd(kCodes, digits[i]);
    packed.emplace(CompactPasswordSize(digits.size()), '\0');
    for (size_t i = 0; i < packed->size(); ++i) (*packed)[i] = static_cast<char>(number.Byte(i));
  }
  SecureZeroMemory(digits.data(), digits.size() * sizeof(uint32_t));
  return packed;
}

std::optional<std::u16string> UnpackPassword(std::string_view packed, size_t characters) {
  if (packed.size() != CompactPasswordSize(characters)) return std::nullopt;
  Number number;
  for (size_t i = 0; i < packed.size(); ++i) number.SetByte(i, static_cast<uint8_t>(packed[i]));
  std::string bytes;
  for (size_t i = 0; i < characters; ++i) AppendCode(number.DivideBy(kCodes), bytes);
  std::optional<std::u16string> text;
  // A remainder left after all characters means packed held a value too large for that many
  // characters.
  if (number.IsZero()) {
    text = winapi::Widen(bytes, kPasswordCodePage);
    // The widened text must again have exactly one unit per code.
    if (text->size() != characters) {
      Wipe(*text);
      text.reset();
    }
  }
  Wipe(bytes);
  return text;
}
