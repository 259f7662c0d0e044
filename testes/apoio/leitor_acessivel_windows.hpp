// A screen reader's side of MSAA, small: find the scene window, walk its accessible tree, invoke a
// part's default action, and hear the win events, each resolved to its object as a reader does.
// Used by the Windows tests in process and by the reading client the end-to-end tests run
// (auxiliares/leitor_acessivel.cpp). Windows-only header; link with -loleacc after -luuid.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/utf.hpp"
#include "sistema/raii_windows.hpp"

namespace tocaviso::teste {

// One part as the reader got it, in the order of the walk (depth first).
struct ParteLida {
  int nivel = 0;  // 0 for the window's client object
  std::string papel;
  std::string nome, valor, descricao, atalho, acao;
  std::vector<std::string> estados;
  RECT lugar{};  // on the screen
};

inline std::string nomeDoPapel(LONG papel) {
  switch (papel) {
    case ROLE_SYSTEM_DIALOG:
      return "dialog";
    case ROLE_SYSTEM_STATICTEXT:
      return "statictext";
    case ROLE_SYSTEM_TEXT:
      return "text";
    case ROLE_SYSTEM_PUSHBUTTON:
      return "pushbutton";
    case ROLE_SYSTEM_LINK:
      return "link";
    case ROLE_SYSTEM_LIST:
      return "list";
    case ROLE_SYSTEM_LISTITEM:
      return "listitem";
    case ROLE_SYSTEM_ALERT:
      return "alert";
    case ROLE_SYSTEM_WINDOW:
      return "window";
    case ROLE_SYSTEM_CLIENT:
      return "client";
    default:
      return "role" + std::to_string(papel);
  }
}

inline std::vector<std::string> nomesDosEstados(LONG s) {
  static const std::pair<LONG, const char*> kNomes[] = {
      {STATE_SYSTEM_UNAVAILABLE, "unavailable"}, {STATE_SYSTEM_SELECTED, "selected"},
      {STATE_SYSTEM_FOCUSED, "focused"},         {STATE_SYSTEM_READONLY, "readonly"},
      {STATE_SYSTEM_HOTTRACKED, "hottracked"},   {STATE_SYSTEM_DEFAULT, "default"},
      {STATE_SYSTEM_EXPANDED, "expanded"},       {STATE_SYSTEM_COLLAPSED, "collapsed"},
      {STATE_SYSTEM_INVISIBLE, "invisible"},     {STATE_SYSTEM_FOCUSABLE, "focusable"},
      {STATE_SYSTEM_SELECTABLE, "selectable"},   {STATE_SYSTEM_LINKED, "linked"},
  };
  std::vector<std::string> r;
  for (const auto& [bit, nome] : kNomes)
    if (s & bit) r.emplace_back(nome);
  return r;
}

inline bool ehJanelaDeCena(HWND janela) {
  wchar_t classe[64] = {};
  return janela && GetClassNameW(janela, classe, 64) > 0 &&
         std::wstring(classe) == L"TocavisoJanela";
}

// Serves this thread's messages (COM's calls, win events) for `ms` milliseconds.
inline void servir(DWORD ms) {
  const DWORD fim = GetTickCount() + ms;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    const LONG resta = static_cast<LONG>(fim - GetTickCount());
    if (resta <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(resta), QS_ALLINPUT);
  }
}

// The top-level windows of a desktop (this thread's when null).
inline std::vector<HWND> janelasDaMesa(HDESK mesa) {
  std::vector<HWND> r;
  auto juntar = [](HWND h, LPARAM lista) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(lista)->push_back(h);
    return TRUE;
  };
  if (mesa)
    EnumDesktopWindows(mesa, juntar, reinterpret_cast<LPARAM>(&r));
  else
    EnumWindows(juntar, reinterpret_cast<LPARAM>(&r));
  return r;
}

// The visible scene window (of process `processo` when not 0, on desktop `mesa` when given),
// waiting up to `esperaMs` for it to show; null when none did.
inline HWND janelaDaCena(DWORD processo, DWORD esperaMs, HDESK mesa = nullptr) {
  const DWORD fim = GetTickCount() + esperaMs;
  for (;;) {
    for (HWND h : janelasDaMesa(mesa)) {
      DWORD dono = 0;
      GetWindowThreadProcessId(h, &dono);
      // Its own style, not IsWindowVisible: that one also asks the parents up to this thread's
      // desktop window, which is not the parent of another desktop's windows.
      const bool visivel = (GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0;
      if (ehJanelaDeCena(h) && visivel && (processo == 0 || dono == processo)) return h;
    }
    if (static_cast<LONG>(GetTickCount() - fim) >= 0) return nullptr;
    servir(20);
  }
}

// The window's client object, as a reader asks for it.
inline Com<IAccessible> acessivelDaJanela(HWND janela) {
  Com<IAccessible> a;
  if (FAILED(AccessibleObjectFromWindow(janela, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        a.receberVoid())))
    return {};
  return a;
}

inline VARIANT filhoId(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

inline std::string bstrParaUtf8(BSTR b) {
  return b ? estreito(std::wstring_view(b, SysStringLen(b))) : std::string();
}

// What a reader reads of one part: the object with CHILDID_SELF, or a simple child of it.
inline ParteLida lerParte(IAccessible* a, LONG filho, int nivel) {
  ParteLida p;
  p.nivel = nivel;
  const VARIANT id = filhoId(filho);
  VARIANT v;
  VariantInit(&v);
  if (SUCCEEDED(a->get_accRole(id, &v)) && v.vt == VT_I4) p.papel = nomeDoPapel(v.lVal);
  VariantClear(&v);
  if (SUCCEEDED(a->get_accState(id, &v)) && v.vt == VT_I4) p.estados = nomesDosEstados(v.lVal);
  VariantClear(&v);
  struct Texto {
    HRESULT (STDMETHODCALLTYPE IAccessible::*ler)(VARIANT, BSTR*);
    std::string ParteLida::*campo;
  } textos[] = {{&IAccessible::get_accName, &ParteLida::nome},
                {&IAccessible::get_accValue, &ParteLida::valor},
                {&IAccessible::get_accDescription, &ParteLida::descricao},
                {&IAccessible::get_accKeyboardShortcut, &ParteLida::atalho},
                {&IAccessible::get_accDefaultAction, &ParteLida::acao}};
  for (const Texto& t : textos) {
    TextoBstr b;
    if ((a->*t.ler)(id, b.receber()) == S_OK) p.*t.campo = bstrParaUtf8(b.valor());
  }
  long x = 0, y = 0, w = 0, h = 0;
  if (SUCCEEDED(a->accLocation(&x, &y, &w, &h, id))) p.lugar = {x, y, x + w, y + h};
  return p;
}

inline void lerArvore(IAccessible* a, int nivel, std::vector<ParteLida>& saida) {
  saida.push_back(lerParte(a, CHILDID_SELF, nivel));
  long n = 0;
  if (FAILED(a->get_accChildCount(&n)) || n <= 0) return;
  std::vector<VARIANT> filhos(static_cast<size_t>(n));
  long obtidos = 0;
  if (FAILED(AccessibleChildren(a, 0, n, filhos.data(), &obtidos))) return;
  for (long i = 0; i < obtidos; ++i) {
    VARIANT& f = filhos[static_cast<size_t>(i)];
    if (f.vt == VT_DISPATCH && f.pdispVal) {
      Com<IDispatch> d(f.pdispVal);  // the reference AccessibleChildren handed over
      f.vt = VT_EMPTY;
      Com<IAccessible> filho;
      if (SUCCEEDED(d.pedir(filho))) lerArvore(filho.valor(), nivel + 1, saida);
    } else if (f.vt == VT_I4) {
      saida.push_back(lerParte(a, f.lVal, nivel + 1));
    }
    VariantClear(&f);
  }
}

inline std::vector<ParteLida> lerArvore(IAccessible* raiz) {
  std::vector<ParteLida> r;
  if (raiz) lerArvore(raiz, 0, r);
  return r;
}

// The default action of the first part named `nome` (depth first); the HRESULT of the call, or
// E_INVALIDARG when no part has that name.
inline HRESULT acionar(IAccessible* a, const std::string& nome) {
  TextoBstr b;
  if (a->get_accName(filhoId(CHILDID_SELF), b.receber()) == S_OK && bstrParaUtf8(b.valor()) == nome)
    return a->accDoDefaultAction(filhoId(CHILDID_SELF));
  long n = 0;
  if (FAILED(a->get_accChildCount(&n)) || n <= 0) return E_INVALIDARG;
  std::vector<VARIANT> filhos(static_cast<size_t>(n));
  long obtidos = 0;
  if (FAILED(AccessibleChildren(a, 0, n, filhos.data(), &obtidos))) return E_INVALIDARG;
  HRESULT hr = E_INVALIDARG;
  for (long i = 0; i < obtidos; ++i) {
    VARIANT& f = filhos[static_cast<size_t>(i)];
    if (hr == E_INVALIDARG) {
      if (f.vt == VT_DISPATCH && f.pdispVal) {
        Com<IDispatch> d(f.pdispVal);
        f.vt = VT_EMPTY;
        Com<IAccessible> filho;
        if (SUCCEEDED(d.pedir(filho))) hr = acionar(filho.valor(), nome);
      } else if (f.vt == VT_I4) {
        TextoBstr nf;
        if (a->get_accName(f, nf.receber()) == S_OK && bstrParaUtf8(nf.valor()) == nome)
          hr = a->accDoDefaultAction(f);
      }
    }
    VariantClear(&f);
  }
  return hr;
}

inline std::string nomeDoEvento(DWORD evento) {
  switch (evento) {
    case EVENT_OBJECT_FOCUS:
      return "focus";
    case EVENT_OBJECT_NAMECHANGE:
      return "namechange";
    case EVENT_OBJECT_VALUECHANGE:
      return "valuechange";
    case EVENT_OBJECT_DESCRIPTIONCHANGE:
      return "descriptionchange";
    case EVENT_OBJECT_STATECHANGE:
      return "statechange";
    case EVENT_OBJECT_REORDER:
      return "reorder";
    case EVENT_SYSTEM_ALERT:
      return "alert";
    case EVENT_SYSTEM_DIALOGSTART:
      return "dialogstart";
    case EVENT_SYSTEM_DIALOGEND:
      return "dialogend";
    default:
      return {};
  }
}

// A win event of a scene window's client area, and what its object said when it came.
struct EventoOuvido {
  std::string evento;
  ParteLida parte;  // empty when the object could no longer be had (the window going)
};

// Listens to the scene windows' win events of one process, out of context, for as long as it
// lives; they come while the listening thread serves its messages (esperar). A process filter
// with WINEVENT_SKIPOWNPROCESS delivers nothing under Wine: the filter alone, then.
class OuvinteDeEventos {
 public:
  explicit OuvinteDeEventos(DWORD processo)
      : gancho_(SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &OuvinteDeEventos::chegou, processo,
                                0, WINEVENT_OUTOFCONTEXT)) {
    atual() = this;
  }
  ~OuvinteDeEventos() {
    if (gancho_) UnhookWinEvent(gancho_);
    atual() = nullptr;
  }
  OuvinteDeEventos(const OuvinteDeEventos&) = delete;
  OuvinteDeEventos& operator=(const OuvinteDeEventos&) = delete;

  bool ouvindo() const { return gancho_ != nullptr; }
  const std::vector<EventoOuvido>& eventos() const { return eventos_; }

  // Serves this thread's messages until `pronto()` holds or `esperaMs` pass; whether it held.
  template <class F>
  bool esperar(DWORD esperaMs, F pronto) {
    const DWORD fim = GetTickCount() + esperaMs;
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      if (pronto()) return true;
      const LONG resta = static_cast<LONG>(fim - GetTickCount());
      if (resta <= 0) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<LONG>(resta, 50)),
                                QS_ALLINPUT);
    }
  }
  // Whether an event of that kind came for a part of that name.
  bool houve(const std::string& evento, const std::string& nome) const {
    for (const EventoOuvido& e : eventos_)
      if (e.evento == evento && e.parte.nome == nome) return true;
    return false;
  }

 private:
  static OuvinteDeEventos*& atual() {
    static OuvinteDeEventos* o = nullptr;
    return o;
  }

  static void CALLBACK chegou(HWINEVENTHOOK, DWORD evento, HWND janela, LONG objeto, LONG filho,
                              DWORD, DWORD) {
    OuvinteDeEventos* o = atual();
    const std::string nome = nomeDoEvento(evento);
    if (!o || nome.empty() || objeto != OBJID_CLIENT) return;
    // Out of context the event comes after the fact: the end of a dialog, raised as its window is
    // destroyed, usually finds the window gone, and it is known by its handle seen before.
    if (ehJanelaDeCena(janela))
      o->cenas_.insert(janela);
    else if (evento != EVENT_SYSTEM_DIALOGEND || !o->cenas_.count(janela))
      return;
    EventoOuvido e{nome, {}};
    Com<IAccessible> a;
    VARIANT qual;
    VariantInit(&qual);
    if (evento != EVENT_SYSTEM_DIALOGEND &&
        SUCCEEDED(AccessibleObjectFromEvent(janela, static_cast<DWORD>(objeto),
                                            static_cast<DWORD>(filho), a.receber(), &qual)) &&
        a && qual.vt == VT_I4)
      e.parte = lerParte(a.valor(), qual.lVal, 0);
    VariantClear(&qual);
    o->eventos_.push_back(std::move(e));
  }

  HWINEVENTHOOK gancho_;
  std::vector<EventoOuvido> eventos_;
  std::set<HWND> cenas_;
};

}  // namespace tocaviso::teste
