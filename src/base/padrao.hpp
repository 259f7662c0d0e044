// The program's one regular-expression type: Boost.Regex over the C library's character classes.
// Every pattern is ASCII and the program never sets a locale, so these classes are the ones the
// default traits would give; the default traits, though, bring the whole C++ locale machinery into
// a static executable (about 700 KB of the shipped file).
#pragma once

#include <boost/regex.hpp>

namespace tocaviso {

using Padrao = boost::basic_regex<char, boost::c_regex_traits<char>>;

}  // namespace tocaviso
