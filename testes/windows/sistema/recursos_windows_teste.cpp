// The resources as windres embedded them in the executable.
#include <gtest/gtest.h>

#include "sistema/recursos.hpp"

namespace tocaviso {
namespace {

TEST(RecursosWindows, FontesELogoEmbutidos) {
  EXPECT_EQ(dadosRecurso(Recurso::FonteMedia).substr(0, 4), std::string_view("\0\1\0\0", 4));
  EXPECT_EQ(dadosRecurso(Recurso::FonteNegrito).substr(0, 4), std::string_view("\0\1\0\0", 4));
  EXPECT_EQ(dadosRecurso(Recurso::Logo).substr(1, 3), "PNG");
}

}  // namespace
}  // namespace tocaviso
