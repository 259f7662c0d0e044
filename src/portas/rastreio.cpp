// Scoring of serial ports: which one most likely holds the caller-ID device, and why. Pure apart
// from the call to the system enumeration in `candidatas`.
#include "portas/rastreio.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/cadeias.hpp"
#include "base/formatar.hpp"
#include "base/utf.hpp"

namespace tocaviso {
namespace {

// Receipt printers, scales and card terminals sit on serial ports too and must never be probed: a
// stray "h" or "AT" can make a printer feed paper. Matched in lower case, accented letters
// included ("térmica" in UTF-8 as written).
constexpr std::array<std::string_view, 20> kPalavrasImpressora = {
    "print",   "impress", "epson",      "bematech", "elgin",  "daruma", "sweda",
    "tanca",   "jetway",  "control id", "pos-",     "pos58",  "pos80",  "thermal",
    "termica", "térmica", "balan",      "toledo",   "pinpad", "gertec"};

struct Fabricante {
  std::string_view vid;
  std::string_view motivo;
};
constexpr std::array<Fabricante, 4> kFabricantes = {{
    {"0403", "chip FTDI, o mesmo da Toptron"},
    {"1A86", "conversor USB-serial (CH340)"},
    {"067B", "conversor USB-serial (Prolific)"},
    {"10C4", "conversor USB-serial (CP210x)"},
}};

bool ehHex4(std::string_view s) {
  return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

}  // namespace

IdsUSB lerIdInstancia(std::string_view instancia) {
  IdsUSB r;
  std::string id = maiusculas(std::string(instancia));
  char separador;
  std::string_view resto;
  if (id.rfind("USB\\", 0) == 0) {
    separador = '&';
    resto = std::string_view(id).substr(4);
  } else if (id.rfind("FTDIBUS\\", 0) == 0) {
    separador = '+';
    resto = std::string_view(id).substr(8);
  } else {
    return r;
  }
  r.usb = true;
  // The ids are only trusted when both stand in their places; a hub or a composite parent without
  // them is still a USB device, just of unknown make.
  if (resto.size() >= 17 && resto.substr(0, 4) == "VID_" && ehHex4(resto.substr(4, 4)) &&
      resto[8] == separador && resto.substr(9, 4) == "PID_" && ehHex4(resto.substr(13, 4))) {
    r.vid = std::string(resto.substr(4, 4));
    r.pid = std::string(resto.substr(13, 4));
  }
  return r;
}

Pontuacao pontuar(const std::string& nome, bool usb, const std::string& vid,
                  const std::string& descricao, const std::string& ultima) {
  std::string d = minusculasLatinas(descricao);
  for (std::string_view p : kPalavrasImpressora) {
    if (d.find(p) != std::string::npos) return {-100, "parece impressora ou balança", false};
  }
  if (d.find("bluetooth") != std::string::npos) return {-50, "Bluetooth", false};

  Pontuacao r;
  if (!usb) {
    r = {10, "porta serial do computador", false};
  } else {
    r = {40, "USB", true};
    std::string v = maiusculas(vid);
    for (const Fabricante& f : kFabricantes) {
      if (v == f.vid) {
        r.motivo = std::string(f.motivo);
        r.pontos = v == "0403" ? 80 : 55;
      }
    }
  }
  if (!ultima.empty() && iguaisSemCaixa(ultima, nome)) {
    r.pontos += 60;
    r.motivo = "a bina já funcionou nesta porta";
  }
  return r;
}

std::vector<Candidata> candidatasDe(const Resultado<std::vector<InfoPorta>>& lista,
                                    const std::string& preferida) {
  std::vector<Candidata> r;
  if (!lista.ok()) return r;
  for (const InfoPorta& p : lista.valor()) {
    Candidata c;
    c.nome = p.nome;
    c.ftdi = iguaisSemCaixa(p.vid, "0403");
    if (p.usb) c.detalhe = aparar(formatar("USB %s:%s %s", p.vid, p.pid, p.descricao));
    Pontuacao s = pontuar(p.nome, p.usb, p.vid, p.descricao, preferida);
    c.pontos = s.pontos;
    c.motivo = std::move(s.motivo);
    c.sondavel = s.sondavel;
    r.push_back(std::move(c));
  }
  std::stable_sort(r.begin(), r.end(),
                   [](const Candidata& a, const Candidata& b) { return a.pontos > b.pontos; });
  return r;
}

std::vector<Candidata> candidatas(const std::string& preferida) {
  return candidatasDe(enumerarPortas(), preferida);
}

Candidata candidataDaPorta(const std::vector<Candidata>& lista, const std::string& nome) {
  for (const Candidata& c : lista)
    if (iguaisSemCaixa(c.nome, nome)) return c;
  return candidatasDe(std::vector<InfoPorta>{{nome}}, "").front();
}

std::string nomesDe(const std::vector<Candidata>& lista) {
  std::vector<std::string> nomes;
  nomes.reserve(lista.size());
  for (const Candidata& c : lista) nomes.push_back(c.nome);
  std::sort(nomes.begin(), nomes.end());
  std::string r;
  for (const std::string& n : nomes) {
    if (!r.empty()) r += ',';
    r += n;
  }
  return r;
}

std::string nomesDasPortas(const EnumeradorPortas& enumerar) {
  return nomesDe(candidatasDe(enumerar(), ""));
}

std::string nomesDasPortas() { return nomesDasPortas(enumerarPortas); }

}  // namespace tocaviso
