// The two "Tocaviso.lnk" shortcuts, on the desktop and in the Start menu's programs: which folders,
// in which order, and what a failure stops. The shell's link object is behind `Atalhos`
// (atalhos_windows.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.hpp"

namespace tocaviso {

inline constexpr std::string_view kNomeAtalho = "Tocaviso.lnk";
inline constexpr std::string_view kDescricaoAtalho = "Tocaviso — bina da Brevanta";

class Atalhos {
 public:
  virtual ~Atalhos() = default;
  // The desktop and then the Start menu's programs folder of the current user.
  virtual Resultado<std::vector<std::string>> pastas() = 0;
  // Writes one shortcut to `alvo` (no arguments, start-in folder and icon from the target).
  virtual Status criar(const std::string& lnk, const std::string& alvo) = 0;
  // Deletes one shortcut file; a missing one fails with TipoErro::NaoExiste.
  virtual Status apagar(const std::string& lnk) = 0;
  virtual bool existe(const std::string& lnk) = 0;
};

// Both shortcuts, in folder order; the first failure is returned and the rest skipped.
Status criarAtalhos(Atalhos& a, const std::string& alvo);
// Deletes both; missing files are no error, any other failure is returned at once.
Status removerAtalhos(Atalhos& a);
// Only the shortcuts that are missing; the first failure is returned and the rest skipped.
Status criarAtalhosQueFaltam(Atalhos& a, const std::string& alvo);

}  // namespace tocaviso
