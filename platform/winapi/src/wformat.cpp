/*
 * Formats printf-style wide strings into UTF-16, using Windows meanings for %s and %S. FormatWideV
 * walks the format and parses each directive's flags, width, precision and size prefix. Text and
 * characters are built directly and padded by AppendPadded; numbers go through a rebuilt narrow
 * spec to snprintf, and its ASCII output is widened. FormatWide and swprintf_s are varargs
 * wrappers, and vswprintf_s copies the result into a caller buffer with truncation.
 */
#include "winapi/wformat.h"

#include <cstdio>
#include <cstring>

#include "winapi/text.h"

namespace winapi {
namespace {

bool IsFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Pads a converted text to the field width, as printf pads strings.
void AppendPadded(std::u16string& out, std::u16string_view text, const std::string& flags,
                  int width) {
  // There is no padding when width is unset (-1) or the text already fills it; for example, width
  // 5 with "ab" gives 3 spaces.
  size_t pad = width > 0 && static_cast<size_t>(width) > text.size() ? width - text.size() : 0;
  bool left = flags.find('-') != std::string::npos;
  if (!left) out.append(pad, u' ');
  out.append(text);
  if (left) out.append(pad, u' ');
}

}  // namespace

std::u16string FormatWideV(const WCHAR* format, va_list args) {
  std::u16string out;
  if (!format) return out;
  for (const WCHAR* p = format; *p; ++p) {
    if (*p != u'%') {
      out.push_back(*p);
      continue;
    }
    // start keeps the position of the '%', so an unknown or cut-off directive can be copied out
    // unchanged.
    const WCHAR* start = p++;
    std::string flags;
    while (*p && IsFlag(*p)) flags.push_back(static_cast<char>(*p++));
    int width = -1;
    std::string widthText;
    if (*p == u'*') {
      // A '*' width is read from the arguments. A negative value means left-justify, as in printf,
      // so it becomes a '-' flag and its absolute value.
      width = va_arg(args, int);
      if (width < 0) {
        flags.push_back('-');
        width = -width;
      }
      widthText = std::to_string(width);
      ++p;
    } else {
      while (IsDigit(*p)) widthText.push_back(static_cast<char>(*p++));
      if (!widthText.empty()) width = std::stoi(widthText);
    }
    int precision = -1;
    std::string precisionText;
    if (*p == u'.') {
      ++p;
      // A bare '.' with no digits means precision 0; for example, "%.s" prints none of the text.
      precision = 0;
      if (*p == u'*') {
        precision = va_arg(args, int);
        ++p;
      } else {
        std::string digits;
        while (IsDigit(*p)) digits.push_back(static_cast<char>(*p++));
        if (!digits.empty()) precision = std::stoi(digits);
      }
      precisionText = "." + std::to_string(precision < 0 ? 0 : precision);
    }
    std::string size;
    while (*p == u'l' || *p == u'h' || *p == u'z' || *p == u'I' || *p == u'L' || *p == u'j')
      size.push_back(static_cast<char>(*p++));
    WCHAR conversion = *p;
    // A format that ends inside a directive is copied verbatim from its '%'; for example, "50%"
    // yields "50%".
    if (!conversion) {
      out.append(start, p);
      break;
    }
    // spec is the narrow printf directive rebuilt from the parsed parts. A '*' width is already
    // folded in as digits, so snprintf needs no extra width argument.
    std::string spec = "%" + flags + widthText + precisionText;
    char buffer[512];
    switch (conversion) {
      case u'%':
        out.push_back(u'%');
        break;
      case u's':
      case u'S': {
        std::u16string text;
        // In wide formatting %s is a UTF-16 text; %S and %hs are narrow.
        bool narrow = conversion == u'S' || size == "h";
        // An explicit l or w prefix forces wide text, even with %S.
        if (size == "l" || size == "w") narrow = false;
        if (narrow) {
          const char* value = va_arg(args, const char*);
          text = value ? FromAnsi(value) : u"(null)";
        } else {
          const WCHAR* value = va_arg(args, const WCHAR*);
          text = value ? std::u16string(value) : u"(null)";
        }
        // Precision caps the number of UTF-16 units kept; for example, %.3s of "hello" keeps
        // "hel".
        if (precision >= 0 && text.size() > static_cast<size_t>(precision)) text.resize(precision);
        AppendPadded(out, text, flags, width);
        break;
      }
      case u'c':
      case u'C': {
        // A character argument is promoted to int by varargs, so it is read as int and narrowed to
        // one UTF-16 unit.
        WCHAR c = static_cast<WCHAR>(va_arg(args, int));
        AppendPadded(out, std::u16string_view(&c, 1), flags, width);
        break;
      }
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        char c = static_cast<char>(conversion);
        // ll, I64 and j all read a 64-bit argument and are passed to snprintf as ll. Signed
        // conversions read long long, and the rest read unsigned long long.
        if (size == "ll" || size == "I64" || size == "j") {
          spec += "ll";
          spec.push_back(c);
          if (c == 'd' || c == 'i')
            std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, long long));
          else
            std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, unsigned long long));
        } else if (size == "z" || size == "I") {
          spec += "z";
          spec.push_back(c);
          std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, size_t));
        } else {
          // On Windows long is 32 bits wide, so %ld takes an int-sized value.
          spec += size == "h" ? "h" : size == "hh" ? "hh" : "";
          spec.push_back(c);
          if (c == 'd' || c == 'i')
            std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, int));
          else
            std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, unsigned int));
        }
        // snprintf writes only ASCII digits, signs and letters here, so each byte widens to
        // exactly one UTF-16 unit.
        for (const char* q = buffer; *q; ++q) out.push_back(static_cast<unsigned char>(*q));
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G': {
        spec.push_back(static_cast<char>(conversion));
        std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, double));
        for (const char* q = buffer; *q; ++q) out.push_back(static_cast<unsigned char>(*q));
        break;
      }
      case u'p': {
        std::snprintf(buffer, sizeof buffer, "%p", va_arg(args, void*));
        for (const char* q = buffer; *q; ++q) out.push_back(static_cast<unsigned char>(*q));
        break;
      }
      default:
        // An unknown conversion is copied out as written, from the '%' through the conversion
        // character.
        out.append(start, p + 1);
        break;
    }
  }
  return out;
}

std::u16string FormatWide(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string out = FormatWideV(format, args);
  va_end(args);
  return out;
}

}  // namespace winapi

int vswprintf_s(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
  if (!buffer || count == 0) return -1;
  std::u16string text = winapi::FormatWideV(format, args);
  // At most count-1 units are copied, leaving room for the terminator. For example, count 4 with a
  // 6-unit text copies 3 units and returns -1, while a text that fits returns its length.
  size_t n = text.size() < count ? text.size() : count - 1;
  std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return n == text.size() ? static_cast<int>(n) : -1;
}

int swprintf_s(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int rc = vswprintf_s(buffer, count, format, args);
  va_end(args);
  return rc;
}
