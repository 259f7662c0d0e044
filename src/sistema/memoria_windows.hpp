// The memory the C heap keeps after a burst of large allocations. Windows-only header.
#pragma once

namespace tocaviso::sistema {

// Gives the system back the pages of the C heap's free blocks (MEM_RESET: the heap keeps them
// committed, their contents are of no interest until it hands them out again). Under Wine the
// heap never decommits a freed block, so a closed scene's frames would stay resident for good;
// Windows decommits large free blocks itself. Takes the heap's lock while it walks it.
void devolverMemoriaLivre();

}  // namespace tocaviso::sistema
