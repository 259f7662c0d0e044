// Returning the C heap's free pages to the system.
#include "sistema/memoria_windows.hpp"

#include <windows.h>

#include <malloc.h>

#include <cstdint>

namespace tocaviso::sistema {
namespace {

constexpr uintptr_t kPagina = 4096;

}  // namespace

void devolverMemoriaLivre() {
  // The heap that malloc and operator new take from: msvcrt's own, not the process heap.
  const auto heap = reinterpret_cast<HANDLE>(_get_heap_handle());
  if (!heap || !HeapLock(heap)) return;
  PROCESS_HEAP_ENTRY e{};
  while (HeapWalk(heap, &e)) {
    if (e.wFlags & (PROCESS_HEAP_ENTRY_BUSY | PROCESS_HEAP_REGION | PROCESS_HEAP_UNCOMMITTED_RANGE))
      continue;
    // A free block's first and last bytes are the heap's own (its free list and, under Wine, a
    // pointer back to the block's start): only whole pages well inside it are reset.
    const auto inicio = reinterpret_cast<uintptr_t>(e.lpData);
    const uintptr_t de = (inicio + 2 * kPagina) & ~(kPagina - 1);
    const uintptr_t ate = (inicio + e.cbData - kPagina) & ~(kPagina - 1);
    if (ate > de)
      (void)VirtualAlloc(reinterpret_cast<void*>(de), ate - de, MEM_RESET, PAGE_READWRITE);
  }
  HeapUnlock(heap);
}

}  // namespace tocaviso::sistema
