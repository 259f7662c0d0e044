// The scene's IAccessible: a COM object per part of the accessible tree, reading the tree the
// window's thread last made (never the window's own state, which that thread alone touches), and
// the win events the window's thread raises for what changed.
#include "janelas/acessivel_windows.hpp"

#include <windows.h>

#include <oleacc.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/utf.hpp"
#include "diagnostico/log.hpp"
#include "sistema/dll_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {

struct FonteAcessivel {
  std::mutex mu;
  HWND janela = nullptr;  // null once the window is gone: the objects then answer as disconnected
  std::optional<NoAcessivel> arvore;
  Numeracao numeros;
};

namespace {

// A reader's default action, posted to the window with the part's number: it is done on the
// window's thread as the click it stands for, never inside the reader's call. The window's own
// messages are WM_APP + 40 and + 41.
constexpr UINT kMensagemAcao = WM_APP + 42;

// oleacc.dll is no KnownDLL: loaded from System32 at the first reader's request, kept for the
// process.
struct Oleacc {
  decltype(LresultFromObject)* lresult = nullptr;
  decltype(CreateStdAccessibleObject)* padrao = nullptr;
};
const Oleacc* oleacc() {
  static const Oleacc* const f = []() -> const Oleacc* {
    static const Resultado<DllSistema> dll = DllSistema::carregar("oleacc.dll");
    static Oleacc o;
    if (!dll) {
      logf("aviso: um leitor de tela não vai ler as janelas: %v", dll.erro());
      return nullptr;
    }
    Resultado<decltype(LresultFromObject)*> l =
        dll.valor().funcao<decltype(LresultFromObject)>("LresultFromObject");
    Resultado<decltype(CreateStdAccessibleObject)*> p =
        dll.valor().funcao<decltype(CreateStdAccessibleObject)>("CreateStdAccessibleObject");
    if (!l || !p) {
      logf("aviso: um leitor de tela não vai ler as janelas: %v", !l ? l.erro() : p.erro());
      return nullptr;
    }
    o.lresult = l.valor();
    o.padrao = p.valor();
    return &o;
  }();
  return f;
}

LONG papelMsaa(Papel p) {
  switch (p) {
    case Papel::Dialogo:
      return ROLE_SYSTEM_DIALOG;
    case Papel::Texto:
      return ROLE_SYSTEM_STATICTEXT;
    case Papel::Campo:
      return ROLE_SYSTEM_TEXT;
    case Papel::Botao:
      return ROLE_SYSTEM_PUSHBUTTON;
    case Papel::Link:
      return ROLE_SYSTEM_LINK;
    case Papel::Lista:
      return ROLE_SYSTEM_LIST;
    case Papel::ItemLista:
      return ROLE_SYSTEM_LISTITEM;
    case Papel::Alerta:
      return ROLE_SYSTEM_ALERT;
  }
  return ROLE_SYSTEM_CLIENT;
}

LONG estadosMsaa(const NoAcessivel& n) {
  const EstadosAcessiveis& e = n.estados;
  LONG s = 0;
  if (e.focavel) s |= STATE_SYSTEM_FOCUSABLE;
  if (e.focado) s |= STATE_SYSTEM_FOCUSED;
  if (e.selecionavel) s |= STATE_SYSTEM_SELECTABLE;
  if (e.selecionado) s |= STATE_SYSTEM_SELECTED;
  if (e.sobMouse) s |= STATE_SYSTEM_HOTTRACKED;
  if (e.padrao) s |= STATE_SYSTEM_DEFAULT;
  if (e.expandido) s |= STATE_SYSTEM_EXPANDED;
  if (e.recolhido) s |= STATE_SYSTEM_COLLAPSED;
  if (n.papel == Papel::Texto || n.papel == Papel::Alerta) s |= STATE_SYSTEM_READONLY;
  if (n.papel == Papel::Link) s |= STATE_SYSTEM_LINKED;
  return s;
}

DWORD eventoMsaa(Evento e) {
  switch (e) {
    case Evento::Foco:
      return EVENT_OBJECT_FOCUS;
    case Evento::Nome:
      return EVENT_OBJECT_NAMECHANGE;
    case Evento::Valor:
      return EVENT_OBJECT_VALUECHANGE;
    case Evento::Descricao:
      return EVENT_OBJECT_DESCRIPTIONCHANGE;
    case Evento::Estado:
      return EVENT_OBJECT_STATECHANGE;
    case Evento::Reordem:
      return EVENT_OBJECT_REORDER;
    case Evento::Alerta:
      return EVENT_SYSTEM_ALERT;
  }
  return EVENT_OBJECT_STATECHANGE;
}

// A text for an out parameter; S_FALSE and null for none, as MSAA wants for a missing property.
HRESULT texto(const std::string& s, BSTR* saida) {
  if (!saida) return E_POINTER;
  *saida = nullptr;
  if (s.empty()) return S_FALSE;
  const std::wstring w = largo(s);
  *saida = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
  return *saida ? S_OK : E_OUTOFMEMORY;
}

const NoAcessivel* paiDe(const NoAcessivel& raiz, const std::string& chave) {
  for (const NoAcessivel& f : raiz.filhos) {
    if (f.chave == chave) return &raiz;
    if (const NoAcessivel* p = paiDe(f, chave)) return p;
  }
  return nullptr;
}

bool contem(const cenas::RetanguloDispositivo& r, int x, int y) {
  return r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1;
}

// The deepest part under the point, in reading order; `n` itself when none of its parts is.
const NoAcessivel& sob(const NoAcessivel& n, int x, int y) {
  for (const NoAcessivel& f : n.filhos)
    if (contem(f.lugar, x, y)) return sob(f, x, y);
  return n;
}

// IAccessible's IDispatch half, from the interface's type library in oleacc.dll (found in
// System32 by its full path, as the DLL itself is). oleaut32 keeps a loaded library, so asking for
// it again per call is cheap; scripting clients are its only users.
HRESULT infoDoTipo(Com<ITypeInfo>& info) {
  wchar_t pasta[MAX_PATH];
  const UINT n = GetSystemDirectoryW(pasta, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return E_FAIL;
  const std::wstring caminho = std::wstring(pasta, n) + L"\\oleacc.dll";
  Com<ITypeLib> biblioteca;
  HRESULT hr = LoadTypeLibEx(caminho.c_str(), REGKIND_NONE, biblioteca.receber());
  if (FAILED(hr)) return hr;
  return biblioteca->GetTypeInfoOfGuid(IID_IAccessible, info.receber());
}

// One part of the tree as a COM object: it names its part by key and looks it up in the last tree
// under the source's lock on every call, from whichever thread COM calls it on.
class ObjetoAcessivel final : public IAccessible {
 public:
  ObjetoAcessivel(std::shared_ptr<FonteAcessivel> fonte, std::string chave)
      : fonte_(std::move(fonte)), chave_(std::move(chave)) {}

  // A new object with one reference, handed to the caller.
  static IDispatch* novo(const std::shared_ptr<FonteAcessivel>& fonte, const std::string& chave) {
    return new ObjetoAcessivel(fonte, chave);
  }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** saida) override {
    if (!saida) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
      *saida = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *saida = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++referencias_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG r = --referencias_;
    if (r == 0) delete this;
    return r;
  }

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* n) override {
    if (!n) return E_POINTER;
    Com<ITypeInfo> info;
    *n = SUCCEEDED(infoDoTipo(info)) ? 1 : 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT i, LCID, ITypeInfo** saida) override {
    if (!saida) return E_POINTER;
    *saida = nullptr;
    if (i != 0) return DISP_E_BADINDEX;
    Com<ITypeInfo> info;
    const HRESULT hr = infoDoTipo(info);
    if (SUCCEEDED(hr)) *saida = info.soltar();
    return hr;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* nomes, UINT n, LCID, DISPID* ids) override {
    Com<ITypeInfo> info;
    const HRESULT hr = infoDoTipo(info);
    return FAILED(hr) ? hr : DispGetIDsOfNames(info.valor(), nomes, n, ids);
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* resultado,
                      EXCEPINFO* excecao, UINT* erroArg) override {
    Com<ITypeInfo> info;
    const HRESULT hr = infoDoTipo(info);
    return FAILED(hr) ? hr
                      : DispInvoke(static_cast<IAccessible*>(this), info.valor(), id, flags, params,
                                   resultado, excecao, erroArg);
  }

  // IAccessible
  STDMETHODIMP get_accParent(IDispatch** saida) override {
    if (!saida) return E_POINTER;
    *saida = nullptr;
    HWND janela = nullptr;
    {
      std::lock_guard<std::mutex> t(fonte_->mu);
      if (!proprio()) return RPC_E_DISCONNECTED;
      if (!chave_.empty()) {
        const NoAcessivel* pai = paiDe(*fonte_->arvore, chave_);
        if (!pai) return RPC_E_DISCONNECTED;
        *saida = novo(fonte_, pai->chave);
        return S_OK;
      }
      janela = fonte_->janela;
    }
    // The scene's parent is the window's own object, as the system makes it.
    const Oleacc* o = oleacc();
    if (!o) return S_FALSE;
    return o->padrao(janela, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(saida));
  }
  STDMETHODIMP get_accChildCount(long* n) override {
    if (!n) return E_POINTER;
    std::lock_guard<std::mutex> t(fonte_->mu);
    const NoAcessivel* eu = proprio();
    if (!eu) return RPC_E_DISCONNECTED;
    *n = static_cast<long>(eu->filhos.size());
    return S_OK;
  }
  STDMETHODIMP get_accChild(VARIANT filho, IDispatch** saida) override {
    if (!saida) return E_POINTER;
    *saida = nullptr;
    std::lock_guard<std::mutex> t(fonte_->mu);
    const NoAcessivel* n = nullptr;
    if (const HRESULT hr = alvo(filho, n); FAILED(hr)) return hr;
    if (n->chave == chave_) return E_INVALIDARG;  // CHILDID_SELF names no child
    *saida = novo(fonte_, n->chave);
    return S_OK;
  }
  STDMETHODIMP get_accName(VARIANT filho, BSTR* saida) override {
    return ler(filho, saida, [](const NoAcessivel& n) { return n.nome; });
  }
  STDMETHODIMP get_accValue(VARIANT filho, BSTR* saida) override {
    if (!saida) return E_POINTER;
    *saida = nullptr;
    std::lock_guard<std::mutex> t(fonte_->mu);
    const NoAcessivel* n = nullptr;
    if (const HRESULT hr = alvo(filho, n); FAILED(hr)) return hr;
    if (n->papel != Papel::Campo) return texto(n->valor, saida);
    // A field has a value also when it is empty.
    const std::wstring w = largo(n->valor);
    *saida = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    return *saida ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP get_accDescription(VARIANT filho, BSTR* saida) override {
    return ler(filho, saida, [](const NoAcessivel& n) { return n.descricao; });
  }
  STDMETHODIMP get_accRole(VARIANT filho, VARIANT* saida) override {
    return ler(filho, saida, [](const NoAcessivel& n) { return papelMsaa(n.papel); });
  }
  STDMETHODIMP get_accState(VARIANT filho, VARIANT* saida) override {
    return ler(filho, saida, [](const NoAcessivel& n) { return estadosMsaa(n); });
  }
  STDMETHODIMP get_accHelp(VARIANT filho, BSTR* saida) override {
    // The help a part has is its description (a field's help line): there is no other.
    return ler(filho, saida, [](const NoAcessivel&) { return std::string(); });
  }
  STDMETHODIMP get_accHelpTopic(BSTR* arquivo, VARIANT filho, long* topico) override {
    if (!arquivo || !topico) return E_POINTER;
    *arquivo = nullptr;
    *topico = 0;
    std::lock_guard<std::mutex> t(fonte_->mu);
    const NoAcessivel* n = nullptr;
    const HRESULT hr = alvo(filho, n);
    return FAILED(hr) ? hr : S_FALSE;  // no help file
  }
  STDMETHODIMP get_accKeyboardShortcut(VARIANT filho, BSTR* saida) override {
    return ler(filho, saida, [](const NoAcessivel& n) { return n.atalho; });
  }
  STDMETHODIMP get_accDefaultAction(VARIANT filho, BSTR* saida) override {
    return ler(filho, saida, [](const NoAcessivel& n) { return n.acao; });
  }
  STDMETHODIMP get_accFocus(VARIANT* saida) override {
    return escolhido(saida, [](const NoAcessivel& raiz) { return focado(raiz); });
  }
  STDMETHODIMP get_accSelection(VARIANT* saida) override {
    // Only a list row is ever selected: the one with the keyboard's focus.
    return escolhido(saida, [](const NoAcessivel& raiz) -> const NoAcessivel* {
      const NoAcessivel* f = focado(raiz);
      return f && f->estados.selecionado ? f : nullptr;
    });
  }
  STDMETHODIMP accSelect(long, VARIANT) override {
    // Moving the focus or the selection is the user's: the keyboard and the mouse do it.
    return DISP_E_MEMBERNOTFOUND;
  }
  STDMETHODIMP accLocation(long* x, long* y, long* w, long* h, VARIANT filho) override {
    if (!x || !y || !w || !h) return E_POINTER;
    std::lock_guard<std::mutex> t(fonte_->mu);
    const NoAcessivel* n = nullptr;
    if (const HRESULT hr = alvo(filho, n); FAILED(hr)) return hr;
    RECT r{};
    if (!GetWindowRect(fonte_->janela, &r)) return RPC_E_DISCONNECTED;
    *x = r.left + n->lugar.x0;
    *y = r.top + n->lugar.y0;
    *w = n->lugar.x1 - n->lugar.x0;
    *h = n->lugar.y1 - n->lugar.y0;
    return S_OK;
  }
  STDMETHODIMP accNavigate(long direcao, VARIANT inicio, VARIANT* saida) override {
    if (!saida) return E_POINTER;
    VariantInit(saida);
    std::lock_guard<std::mutex> t(fonte_->mu);
    const NoAcessivel* n = nullptr;
    if (const HRESULT hr = alvo(inicio, n); FAILED(hr)) return hr;
    const NoAcessivel* achado = nullptr;
    if (direcao == NAVDIR_FIRSTCHILD || direcao == NAVDIR_LASTCHILD) {
      if (!n->filhos.empty())
        achado = direcao == NAVDIR_FIRSTCHILD ? &n->filhos.front() : &n->filhos.back();
    } else if (const NoAcessivel* pai = paiDe(*fonte_->arvore, n->chave)) {
      const bool frente =
          direcao == NAVDIR_NEXT || direcao == NAVDIR_DOWN || direcao == NAVDIR_RIGHT;
      const bool tras =
          direcao == NAVDIR_PREVIOUS || direcao == NAVDIR_UP || direcao == NAVDIR_LEFT;
      for (size_t i = 0; i < pai->filhos.size(); ++i) {
        if (pai->filhos[i].chave != n->chave) continue;
        if (frente && i + 1 < pai->filhos.size()) achado = &pai->filhos[i + 1];
        if (tras && i > 0) achado = &pai->filhos[i - 1];
      }
    }
    if (!achado) return S_FALSE;
    saida->vt = VT_DISPATCH;
    saida->pdispVal = novo(fonte_, achado->chave);
    return S_OK;
  }
  STDMETHODIMP accHitTest(long x, long y, VARIANT* saida) override {
    if (!saida) return E_POINTER;
    VariantInit(saida);
    std::lock_guard<std::mutex> t(fonte_->mu);
    const NoAcessivel* eu = proprio();
    RECT r{};
    if (!eu || !GetWindowRect(fonte_->janela, &r)) return RPC_E_DISCONNECTED;
    const int px = static_cast<int>(x - r.left), py = static_cast<int>(y - r.top);
    if (!contem(eu->lugar, px, py)) return S_FALSE;
    const NoAcessivel& achado = sob(*eu, px, py);
    if (&achado == eu) {
      saida->vt = VT_I4;
      saida->lVal = CHILDID_SELF;
    } else {
      saida->vt = VT_DISPATCH;
      saida->pdispVal = novo(fonte_, achado.chave);
    }
    return S_OK;
  }
  STDMETHODIMP accDoDefaultAction(VARIANT filho) override {
    std::lock_guard<std::mutex> t(fonte_->mu);
    const NoAcessivel* n = nullptr;
    if (const HRESULT hr = alvo(filho, n); FAILED(hr)) return hr;
    if (n->area.empty()) return DISP_E_MEMBERNOTFOUND;
    const WPARAM numero = static_cast<WPARAM>(fonte_->numeros.numero(n->chave));
    return PostMessageW(fonte_->janela, kMensagemAcao, numero, 0) ? S_OK : E_FAIL;
  }
  STDMETHODIMP put_accName(VARIANT, BSTR) override {
    return E_NOTIMPL;  // retired from MSAA: no server sets names from outside
  }
  STDMETHODIMP put_accValue(VARIANT, BSTR) override {
    // What a field holds is typed into it, through its filter and its limit.
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  ~ObjetoAcessivel() = default;

  // Under the lock: this object's part, or null once the window or the part is gone.
  const NoAcessivel* proprio() const {
    if (!fonte_->janela || !fonte_->arvore) return nullptr;
    return procurar(*fonte_->arvore, chave_);
  }

  // Under the lock: the part a call names relative to this one: itself (CHILDID_SELF), its child
  // by position (1 on), or by the number the win events gave it (negative, anywhere under it).
  HRESULT alvo(const VARIANT& filho, const NoAcessivel*& n) const {
    const NoAcessivel* eu = proprio();
    if (!eu) return RPC_E_DISCONNECTED;
    if (filho.vt == VT_EMPTY) {
      n = eu;
      return S_OK;
    }
    if (filho.vt != VT_I4) return E_INVALIDARG;
    const long id = filho.lVal;
    if (id == CHILDID_SELF) {
      n = eu;
    } else if (id > 0) {
      if (static_cast<size_t>(id) > eu->filhos.size()) return E_INVALIDARG;
      n = &eu->filhos[static_cast<size_t>(id - 1)];
    } else {
      const std::optional<std::string> chave = fonte_->numeros.chave(-id);
      n = chave ? procurar(*eu, *chave) : nullptr;
    }
    return n ? S_OK : E_INVALIDARG;
  }

  template <class F>
  HRESULT ler(const VARIANT& filho, BSTR* saida, F campo) {
    if (!saida) return E_POINTER;
    *saida = nullptr;
    std::lock_guard<std::mutex> t(fonte_->mu);
    const NoAcessivel* n = nullptr;
    if (const HRESULT hr = alvo(filho, n); FAILED(hr)) return hr;
    return texto(campo(*n), saida);
  }

  template <class F>
  HRESULT ler(const VARIANT& filho, VARIANT* saida, F campo) {
    if (!saida) return E_POINTER;
    VariantInit(saida);
    std::lock_guard<std::mutex> t(fonte_->mu);
    const NoAcessivel* n = nullptr;
    if (const HRESULT hr = alvo(filho, n); FAILED(hr)) return hr;
    saida->vt = VT_I4;
    saida->lVal = campo(*n);
    return S_OK;
  }

  // The focused or selected part (as `qual` finds it in the whole tree) when it is this one or
  // lies under it; VT_EMPTY otherwise.
  template <class F>
  HRESULT escolhido(VARIANT* saida, F qual) {
    if (!saida) return E_POINTER;
    VariantInit(saida);
    std::lock_guard<std::mutex> t(fonte_->mu);
    const NoAcessivel* eu = proprio();
    if (!eu) return RPC_E_DISCONNECTED;
    const NoAcessivel* n = qual(*fonte_->arvore);
    if (!n || !procurar(*eu, n->chave)) return S_FALSE;
    if (n == eu) {
      saida->vt = VT_I4;
      saida->lVal = CHILDID_SELF;
    } else {
      saida->vt = VT_DISPATCH;
      saida->pdispVal = novo(fonte_, n->chave);
    }
    return S_OK;
  }

  std::atomic<ULONG> referencias_{1};
  const std::shared_ptr<FonteAcessivel> fonte_;
  const std::string chave_;
};

}  // namespace

AcessoDaCena::AcessoDaCena(const cenas::Desenho& desenho, ControleCena& controle)
    : desenho_(desenho), controle_(controle), fonte_(std::make_shared<FonteAcessivel>()) {}

AcessoDaCena::~AcessoDaCena() {
  std::lock_guard<std::mutex> t(fonte_->mu);
  fonte_->janela = nullptr;
}

std::optional<LRESULT> AcessoDaCena::antes(HWND janela, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!janela_) janela_ = janela;
  switch (msg) {
    case WM_GETOBJECT:
      // The id comes in the low 32 bits; the system may sign-extend it or not.
      if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT) || fechada_) break;
      if (const LRESULT r = responder(wParam); r > 0) return r;
      break;
    case kMensagemAcao: {
      std::string area;
      {
        std::lock_guard<std::mutex> t(fonte_->mu);
        const std::optional<std::string> chave = fonte_->numeros.chave(static_cast<long>(wParam));
        const NoAcessivel* n =
            chave && fonte_->arvore ? procurar(*fonte_->arvore, *chave) : nullptr;
        if (n) area = n->area;
      }
      // A part that went meanwhile (the scene changed under the reader) does nothing.
      if (!area.empty()) controle_.escolher(area);
      if (!fechada_ && aberta_) atualizar(false);
      return 0;
    }
    case WM_DESTROY:
      if (aberta_) NotifyWinEvent(EVENT_SYSTEM_DIALOGEND, janela_, OBJID_CLIENT, CHILDID_SELF);
      fechada_ = true;
      {
        std::lock_guard<std::mutex> t(fonte_->mu);
        fonte_->janela = nullptr;
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

LRESULT AcessoDaCena::responder(WPARAM wParam) {
  const Oleacc* o = oleacc();
  if (!o) return 0;
  // The objects are served from the multithreaded apartment: a reader's calls then run on COM's
  // threads, against the tree under its lock, and never wait for this window's thread, which may
  // be busy (or waiting on that very reader, inside a win event it raised). A thread already in
  // an apartment of its own keeps it: the objects are safe in either.
  if (!apartamento_) {
    apartamento_.emplace(COINIT_MULTITHREADED);
    if (!apartamento_->utilizavel())
      logf("aviso: um leitor de tela pediu a cena, e o COM não iniciou: %s",
           sistema::mensagemDoSistema(static_cast<unsigned long>(apartamento_->resultado())));
  }
  if (!apartamento_->utilizavel()) return 0;
  {
    std::lock_guard<std::mutex> t(fonte_->mu);
    fonte_->janela = janela_;
  }
  if (!aberta_) atualizar(true, true);  // asked before it shows: the tree as it stands
  Com<IDispatch> raiz(ObjetoAcessivel::novo(fonte_, ""));
  Com<IAccessible> acessivel;
  if (FAILED(raiz.pedir(acessivel))) return 0;
  // The reference for the reader is the marshalled one: this function keeps none.
  return o->lresult(IID_IAccessible, wParam, acessivel.valor());
}

void AcessoDaCena::depois(UINT msg, WPARAM wParam) {
  if (fechada_) return;
  switch (msg) {
    case WM_SHOWWINDOW:
      if (!wParam || aberta_) return;
      aberta_ = true;
      {
        std::lock_guard<std::mutex> t(fonte_->mu);
        fonte_->janela = janela_;
      }
      // The scene's own object names the dialog: the window's title is the product's.
      NotifyWinEvent(EVENT_SYSTEM_DIALOGSTART, janela_, OBJID_CLIENT, CHILDID_SELF);
      atualizar(true);
      return;
    case WM_TIMER:
      // The frame's clock takes a refused character's hint down.
      if (comAviso_) break;
      return;
    // Asked of the window all the time, and changing nothing a reader hears of.
    case WM_GETOBJECT:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_NCMOUSEMOVE:
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_MOVE:
    case WM_GETMINMAXINFO:
      return;
    default:
      break;
  }
  if (aberta_) atualizar(false);
}

void AcessoDaCena::atualizar(bool inicial, bool calado) {
  NoAcessivel nova = arvoreAcessivel(desenho_, controle_.estadoAtual(), GetFocus() == janela_);
  comAviso_ = !controle_.avisos().empty();
  std::vector<std::pair<DWORD, LONG>> eventos;
  {
    std::lock_guard<std::mutex> t(fonte_->mu);
    if (!calado) {
      std::optional<NoAcessivel> anterior;
      if (!inicial) anterior = std::move(fonte_->arvore);
      for (const Mudanca& m : mudancas(anterior, nova))
        eventos.emplace_back(eventoMsaa(m.evento),
                             m.chave.empty() ? CHILDID_SELF : -fonte_->numeros.numero(m.chave));
    }
    fonte_->arvore = std::move(nova);
  }
  // Outside the lock: a reader in this process may be called back right away, and ask the tree.
  for (const auto& [evento, filho] : eventos) NotifyWinEvent(evento, janela_, OBJID_CLIENT, filho);
}

}  // namespace tocaviso
