// The reading client of the tests: finds the program's scene window and writes what a screen
// reader reads of it to a file, one JSON object a line (UTF-8). A file and not the standard
// output, since COM's helper processes inherit a pipe and keep it open.
//
// The program runs in a Wine desktop of its own, whose windows a process sees only from inside it
// or by asking for that desktop: with --mesa NOME the client looks there from where it runs. The
// win events come only to a listener inside the desktop, so with --eventos it joins that desktop
// (SetThreadDesktop), as a start through "explorer /desktop=NOME" would: under Wine 8 a process
// that joins sets that desktop's display up again, with the taskbar off its work area, and the
// program's scenes after that are laid out for a screen 20 pixels lower than before.
//
//   leitor_acessivel SAIDA [--mesa NOME] [--esperar S] [--nome TITULO] [--acionar NOME]
//                          [--eventos S] [--ate EVENTO]
//
// It waits up to S seconds (20) for a visible scene window, the one whose dialog is named TITULO
// when given, writes its parts ({"nivel", "papel", "nome", "valor", "descricao", "atalho", "acao",
// "estados", "lugar"}), then invokes the default action of the first part named NOME
// ({"acionado", "hr"}). With --eventos it listens from its start (SAIDA.pronto says it does) to
// the win events of the program's scene windows for S seconds, or until the first of kind EVENTO
// ({"evento", and the part it came for}). The file appears whole, ending with {"fim": true}.
// Exit status 0, or 1 when no scene window showed.
#include <windows.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "apoio/leitor_acessivel_windows.hpp"
#include "base/utf.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace {

using nlohmann::json;
using tocaviso::teste::ParteLida;

// A desktop opened by name.
struct RegraMesa {
  using Tipo = HDESK;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) { return CloseDesktop(h) != FALSE; }
};

json comoJson(const ParteLida& p) {
  return {
      {"nivel", p.nivel},
      {"papel", p.papel},
      {"nome", p.nome},
      {"valor", p.valor},
      {"descricao", p.descricao},
      {"atalho", p.atalho},
      {"acao", p.acao},
      {"estados", p.estados},
      {"lugar",
       {p.lugar.left, p.lugar.top, p.lugar.right - p.lugar.left, p.lugar.bottom - p.lugar.top}}};
}

// The program's process: the tray's, else the scene's; 0 (every process) before either exists.
DWORD processoDoPrograma() {
  DWORD pid = 0;
  if (HWND h = FindWindowW(L"TocavisoBandeja", nullptr)) GetWindowThreadProcessId(h, &pid);
  if (HWND h = !pid ? FindWindowW(L"TocavisoJanela", nullptr) : nullptr)
    GetWindowThreadProcessId(h, &pid);
  return pid;
}

std::string nomeDoDialogo(HWND janela) {
  tocaviso::Com<IAccessible> a = tocaviso::teste::acessivelDaJanela(janela);
  if (!a) return {};
  tocaviso::TextoBstr b;
  if (a->get_accName(tocaviso::teste::filhoId(CHILDID_SELF), b.receber()) != S_OK) return {};
  return tocaviso::teste::bstrParaUtf8(b.valor());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::string saida = tocaviso::estreito(argv[1]);
  double esperar = 20, eventos = 0;
  std::string titulo, acionar, ate;
  tocaviso::Posse<RegraMesa> mesa;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::wstring opcao = argv[i];
    const std::string valor = tocaviso::estreito(argv[i + 1]);
    if (opcao == L"--esperar")
      esperar = std::stod(valor);
    else if (opcao == L"--nome")
      titulo = valor;
    else if (opcao == L"--acionar")
      acionar = valor;
    else if (opcao == L"--eventos")
      eventos = std::stod(valor);
    else if (opcao == L"--ate")
      ate = valor;
    else if (opcao == L"--mesa") {
      mesa = tocaviso::Posse<RegraMesa>(OpenDesktopW(argv[i + 1], 0, FALSE, GENERIC_ALL));
      if (!mesa) return 4;
    } else
      return 2;
  }
  // Before any window, hook or COM apartment of this thread: only then may it change desktop.
  if (mesa && eventos > 0 && !SetThreadDesktop(mesa.valor())) return 4;
  tocaviso::ApartamentoCom apartamento(COINIT_APARTMENTTHREADED);
  std::string linhas;
  auto escrever = [&linhas](const json& j) { linhas += j.dump() + "\n"; };

  std::optional<tocaviso::teste::OuvinteDeEventos> ouvinte;
  if (eventos > 0) {
    ouvinte.emplace(processoDoPrograma());
    (void)tocaviso::sistema::gravarSubstituindo(saida + ".pronto", ouvinte->ouvindo() ? "1" : "0");
  }

  // The scene, named as asked: one that is still closing, or the one before, is waited past.
  const DWORD fim = GetTickCount() + static_cast<DWORD>(esperar * 1000);
  HWND janela = nullptr;
  for (;;) {
    const LONG resta = static_cast<LONG>(fim - GetTickCount());
    janela =
        tocaviso::teste::janelaDaCena(0, resta > 0 ? static_cast<DWORD>(resta) : 0, mesa.valor());
    if (!janela || titulo.empty() || nomeDoDialogo(janela) == titulo) break;
    if (resta <= 0) {
      janela = nullptr;
      break;
    }
    tocaviso::teste::servir(50);
  }
  int status = 0;
  if (!janela) {
    escrever({{"erro", "nenhuma janela de cena"}});
    status = 1;
  } else {
    tocaviso::Com<IAccessible> raiz;
    const HRESULT hr = AccessibleObjectFromWindow(janela, static_cast<DWORD>(OBJID_CLIENT),
                                                  IID_IAccessible, raiz.receberVoid());
    if (FAILED(hr))
      escrever({{"erro", "AccessibleObjectFromWindow"}, {"hr", static_cast<long>(hr)}});
    for (const ParteLida& p : tocaviso::teste::lerArvore(raiz.valor())) escrever(comoJson(p));
    if (!acionar.empty() && raiz)
      escrever({{"acionado", acionar},
                {"hr", static_cast<long>(tocaviso::teste::acionar(raiz.valor(), acionar))}});
  }
  if (ouvinte) {
    size_t escritos = 0;
    (void)ouvinte->esperar(static_cast<DWORD>(eventos * 1000), [&] {
      for (; escritos < ouvinte->eventos().size(); ++escritos) {
        const tocaviso::teste::EventoOuvido& e = ouvinte->eventos()[escritos];
        json j = comoJson(e.parte);
        j["evento"] = e.evento;
        escrever(j);
        if (!ate.empty() && e.evento == ate) return true;
      }
      return false;
    });
  }
  escrever({{"fim", true}});
  if (!tocaviso::sistema::gravarSubstituindo(saida, linhas)) return 3;
  return status;
}
