#include "json/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace qmd::json {

namespace {

// The digits of a magnitude below 10^11 that a decimal of at most four fraction digits gives
// exactly when read: the fewest such fraction digits are its shortest form. At that size a unit in
// the last place is below 10^-4, so at each scale at most one decimal reads as the magnitude, and
// at the scales tried before the last the product is within a few hundredths of it, so rounding
// finds it; the division checks it.
bool few_decimal_digits(double magnitude, ShortestDigits& d) {
  static constexpr double kScales[] = {1, 10, 100, 1000, 10000};
  if (!(magnitude < 1e11) || magnitude == 0) return false;
  for (int k = 0; k <= 4; ++k) {
    // Below 10^15 the product plus a half truncates as std::round would round it, except just
    // under a half, where neither result passes the check below.
    const double scaled = static_cast<double>(static_cast<uint64_t>(magnitude * kScales[k] + 0.5));
    if (scaled / kScales[k] != magnitude) continue;
    const auto r = std::to_chars(d.digits, d.digits + sizeof d.digits, static_cast<uint64_t>(scaled));
    d.count = static_cast<int>(r.ptr - d.digits);
    d.point = d.count - k;
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    return true;
  }
  return false;
}

}  // namespace

ShortestDigits shortest_digits(double magnitude) {
  ShortestDigits few;
  if (few_decimal_digits(magnitude, few)) return few;
  // Scientific to_chars gives the shortest round-trip form "d.ddde[+-]xx".
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  ShortestDigits d;
  const char* p = buf;
  const char* end = res.ptr;
  int exp10 = 0;
  for (; p < end && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9' && d.count < 20) d.digits[d.count++] = *p;
  }
  if (p < end) {
    ++p;
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-')) neg = (*p++ == '-');
    for (; p < end; ++p) exp10 = exp10 * 10 + (*p - '0');
    if (neg) exp10 = -exp10;
  }
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  d.point = exp10 + 1;
  return d;
}

namespace {

// Fixed-size text buffer: a laid-out double never exceeds 32 bytes.
struct NumBuf {
  char data[48];
  size_t n = 0;
  void push_back(char c) { data[n++] = c; }
  void append(const char* s) {
    while (*s) data[n++] = *s++;
  }
  void append(const char* b, const char* e) {
    while (b < e) data[n++] = *b++;
  }
  void append(size_t count, char c) {
    while (count--) data[n++] = c;
  }
};

void append_exp_digits(NumBuf& out, int e) {
  char buf[8];
  auto r = std::to_chars(buf, buf + sizeof buf, e);
  out.append(buf, r.ptr);
}

void append_exponent_form(NumBuf& out, const ShortestDigits& d, bool plus_sign) {
  out.push_back(d.digits[0]);
  if (d.count > 1) {
    out.push_back('.');
    out.append(d.digits + 1, d.digits + d.count);
  }
  out.push_back('e');
  int e = d.point - 1;
  if (e < 0) {
    out.push_back('-');
    e = -e;
  } else if (plus_sign) {
    out.push_back('+');
  }
  append_exp_digits(out, e);
}

}  // namespace

size_t format_compact_double(double x, char* buf, ExponentSign sign) {
  NumBuf out;
  if (std::signbit(x)) out.push_back('-');
  if (x == 0.0) {
    out.append("0.0");
    std::memcpy(buf, out.data, out.n);
    return out.n;
  }
  const ShortestDigits d = shortest_digits(std::fabs(x));
  const int e = d.point - 1;  // decimal exponent of the first digit
  if (e < -5 || e > 15) {
    append_exponent_form(out, d, sign == ExponentSign::always);
  } else if (d.point <= 0) {
    out.append("0.");
    out.append(static_cast<size_t>(-d.point), '0');
    out.append(d.digits, d.digits + d.count);
  } else if (d.point >= d.count) {
    out.append(d.digits, d.digits + d.count);
    out.append(static_cast<size_t>(d.point - d.count), '0');
    out.append(".0");
  } else {
    out.append(d.digits, d.digits + d.point);
    out.push_back('.');
    out.append(d.digits + d.point, d.digits + d.count);
  }
  std::memcpy(buf, out.data, out.n);
  return out.n;
}

void append_compact_double(std::string& out, double x, ExponentSign sign) {
  char buf[kMaxDoubleText];
  out.append(buf, format_compact_double(x, buf, sign));
}

std::string compact_double(double x, ExponentSign sign) {
  std::string s;
  append_compact_double(s, x, sign);
  return s;
}

size_t format_ecmascript_double(double x, char* buf) {
  NumBuf out;
  if (x == 0.0) {
    buf[0] = '0';
    return 1;
  }
  if (!std::isfinite(x)) {
    out.append(std::isnan(x) ? "NaN" : x < 0 ? "-Infinity" : "Infinity");
    std::memcpy(buf, out.data, out.n);
    return out.n;
  }
  if (x < 0) out.push_back('-');
  const ShortestDigits d = shortest_digits(std::fabs(x));
  const int k = d.count;
  const int n = d.point;
  if (k <= n && n <= 21) {
    out.append(d.digits, d.digits + k);
    out.append(static_cast<size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(d.digits, d.digits + n);
    out.push_back('.');
    out.append(d.digits + n, d.digits + k);
  } else if (-6 < n && n <= 0) {
    out.append("0.");
    out.append(static_cast<size_t>(-n), '0');
    out.append(d.digits, d.digits + k);
  } else {
    append_exponent_form(out, d, true);
  }
  std::memcpy(buf, out.data, out.n);
  return out.n;
}

void append_ecmascript_double(std::string& out, double x) {
  char buf[kMaxDoubleText];
  out.append(buf, format_ecmascript_double(x, buf));
}

std::string ecmascript_double(double x) {
  std::string s;
  append_ecmascript_double(s, x);
  return s;
}

void append_plain_decimal(std::string& out, double x, NonFiniteText non_finite) {
  if (std::isinf(x) && non_finite == NonFiniteText::short_words) {
    out.append(x < 0 ? "-inf" : "inf");
    return;
  }
  if (x == 0.0 || !std::isfinite(x)) {
    append_ecmascript_double(out, x);
    return;
  }
  if (x < 0) out.push_back('-');
  const ShortestDigits d = shortest_digits(std::fabs(x));
  const char* digits = d.digits;
  const int k = d.count;
  const int n = d.point;  // at most 309 and at least -323 for a finite double
  if (n >= k) {
    out.append(digits, static_cast<size_t>(k));
    out.append(static_cast<size_t>(n - k), '0');
  } else if (n > 0) {
    out.append(digits, static_cast<size_t>(n));
    out.push_back('.');
    out.append(digits + n, static_cast<size_t>(k - n));
  } else {
    out.append("0.");
    out.append(static_cast<size_t>(-n), '0');
    out.append(digits, static_cast<size_t>(k));
  }
}

void append_u64(std::string& out, uint64_t v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void append_i64(std::string& out, int64_t v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

int decimal_length(uint64_t v) {
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

}  // namespace qmd::json
