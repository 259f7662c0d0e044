// The free pages of the C heap given back after a burst of large blocks (a closed scene's frames):
// the blocks still in use keep every byte, and the heap goes on handing out memory that works.
#include <windows.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "sistema/memoria_windows.hpp"

namespace tocaviso {
namespace {

TEST(MemoriaWindows, DevolverAsPaginasLivresNaoTocaNosBlocosEmUso) {
  constexpr size_t kBloco = 300 * 1024;  // below the size the heap maps on its own
  std::vector<std::unique_ptr<uint8_t[]>> blocos;
  for (int i = 0; i < 8; ++i) {
    blocos.emplace_back(new uint8_t[kBloco]);
    std::memset(blocos.back().get(), 0x40 + i, kBloco);
  }
  // Every other one goes: free blocks between blocks in use, as a closed scene leaves them.
  for (size_t i = 0; i < blocos.size(); i += 2) blocos[i].reset();
  sistema::devolverMemoriaLivre();
  EXPECT_TRUE(HeapValidate(reinterpret_cast<HANDLE>(_get_heap_handle()), 0, nullptr));
  for (size_t i = 1; i < blocos.size(); i += 2) {
    const uint8_t* p = blocos[i].get();
    size_t diferentes = 0;
    for (size_t k = 0; k < kBloco; ++k) diferentes += p[k] != 0x40 + i;
    EXPECT_EQ(diferentes, 0u) << "bloco " << i;
  }
  // The reset pages are handed out again, and hold what is written into them.
  for (size_t i = 0; i < blocos.size(); i += 2) {
    blocos[i].reset(new uint8_t[kBloco]);
    std::memset(blocos[i].get(), 0x7e, kBloco);
    EXPECT_EQ(blocos[i][kBloco / 2], 0x7e);
  }
  EXPECT_TRUE(HeapValidate(reinterpret_cast<HANDLE>(_get_heap_handle()), 0, nullptr));
}

}  // namespace
}  // namespace tocaviso
