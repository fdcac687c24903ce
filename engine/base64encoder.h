// Percent-encoding of query values and base64, with their inverses.
#pragma once

#include <string>

std::string UrlEncode(const std::string& text);
unsigned char ToHex(unsigned char value);
std::string UrlDecode(const std::string& text);
unsigned char FromHex(unsigned char digit);

std::string base64_encode(unsigned char const* bytes, unsigned int count);
std::string base64_decode(std::string const& text);
bool is_base64(unsigned char c);
