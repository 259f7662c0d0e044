// Renders built-in scenes to PNG files without Windows: one scene in a chosen state, time and
// scale, or the whole catalogue at the scales of common displays. Used to look at the art and to
// review changes.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "apoio/catalogo.hpp"
#include "cenas/desenho.hpp"
#include "cenas/prontas.hpp"
#include "janelas/cena_disposicao.hpp"

using namespace tocaviso::cenas;
using namespace tocaviso::visual;

namespace {

// Reads the command line into one Opcoes and then takes the first path that applies: list the
// catalogue names, render the whole catalogue, or render one scene. For one scene, main picks a
// catalogue sample or has montarCena assemble one, lays the given options over a copy of its
// typical state, and hands the frame from Desenho to gravar, which turns it into a PNG. The exit
// code is 0 on success, 1 when a PNG could not be written and 2 when the options or the scene
// cannot be used.
constexpr const char* kUso =
    "uso: previa [opções] SAIDA.png      uma cena num estado\n"
    "     previa --todas PASTA           todas as cenas nas escalas 1, 1.5 e 2\n"
    "     previa --lista                 os nomes das cenas\n"
    "opções:\n"
    "  --cena NOME          cena do catálogo (padrão: configurar)\n"
    "  --escala E           pixels por unidade, até 8 (padrão: 1)\n"
    "  --t SEGUNDOS         tempo da animação (padrão: o da cena no catálogo)\n"
    "  --hover ID           área sob o mouse (\"fechar\", \"ajuda\", \"campo:ddd\", id de botão)\n"
    "  --pressionado ID     área com o botão do mouse apertado\n"
    "  --foco ID            campo com o foco; --foco \"\" tira o foco\n"
    "  --valor ID=TEXTO     valor de um campo, digitado pelo filtro do campo (repetível)\n"
    "  --erro ID=MENSAGEM   mensagem de validação de um campo (repetível)\n"
    "  --validar            preenche os erros com o validador da cena\n"
    "  --aviso ID=TEXTO     o aviso de caractere recusado sob um campo (repetível)\n"
    "  --fundo RRGGBB       cor da área de trabalho por trás da janela (padrão: 3C6E91)\n"
    "  --transparente       grava o RGBA da janela, sem fundo\n"
    "  --montar TIPO        em vez do catálogo, monta a cena com os dados de --param:\n"
    "                       configurar, info (titulo, texto, ajuda=0), remover, sobre\n"
    "                       (endereco, situacao, ultima, ativa=1, marca, lista=1, falhou=1,\n"
    "                       reenviar=1, semid=1, testar=0), teste (fase, sistema, numero,\n"
    "                       detalhe), pronto\n"
    "                       (bina, porta, sistema) ou ajuda; o estado começa vazio, como a\n"
    "                       janela o recebe\n"
    "  --param NOME=VALOR   um dado da cena de --montar (repetível)\n"
    "                       (configurar aceita texto, a linha de quando pergunta de novo)\n"
    "  --altura-util PIXELS monta e reduz a cena como a janela faz numa área de trabalho dessa\n"
    "                       altura (compacta quando não cabe)\n"
    "  --dica-aberta ID     com --altura-util, a caixa de dica do campo ID aberta (repetível)\n"
    "  --areas              escreve na saída padrão as áreas clicáveis (id x y w h, em pixels)\n";

struct Opcoes {
  std::string cena = "configurar";
  double escala = 1;
  std::optional<double> t;
  // Unset means the option was not given and the sample's own state stays; a set value replaces
  // it, even when it is empty, which is how the focus is removed.
  std::optional<std::string> apontado, pressionado, foco;
  // Pairs stay in command-line order and are applied in that order, so the last one for a repeated
  // name wins.
  std::vector<std::pair<std::string, std::string>> valores, erros, avisos, params;
  std::vector<std::string> dicasAbertas;
  std::string montar;
  // Zero means no height limit, and the scene is then drawn without the fitting step.
  int alturaUtil = 0;
  bool validar = false;
  uint32_t fundo = 0x3C6E91;
  bool transparente = false;
  std::string saida;
  std::string todas;
  bool lista = false;
  bool areas = false;
};

// Splits at the first '=' only, so "msg=a=b" gives "msg" and "a=b" and a value may itself contain
// '='. Without any '=' it returns false and leaves par alone.
bool dividir(const std::string& s, std::pair<std::string, std::string>& par) {
  const auto p = s.find('=');
  if (p == std::string::npos) return false;
  par = {s.substr(0, p), s.substr(p + 1)};
  return true;
}

// Succeeds only when the whole string is a number within the range of double: "1.5" passes, "1.5x"
// and "abc" do not. v is overwritten even on failure, so use it only after a true result.
bool numero(const char* s, double& v) {
  char* fim = nullptr;
  errno = 0;
  v = std::strtod(s, &fim);
  return errno == 0 && fim != s && *fim == 0;
}

std::optional<Opcoes> lerOpcoes(int argc, char** argv) {
  Opcoes o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances i as it reads, so the value is not seen again as an option or as the output path.
    // The text is taken as it stands: "--cena --lista" asks for a scene called "--lista".
    auto proximo = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--lista") {
      o.lista = true;
    } else if (a == "--areas") {
      o.areas = true;
    } else if (a == "--validar") {
      o.validar = true;
    } else if (a == "--transparente") {
      o.transparente = true;
    } else if (a.rfind("--", 0) == 0 && a.size() > 2) {
      // The options without a value were handled above, so this branch always consumes one. An
      // unknown option in last place is therefore reported as lacking its value, not as invalid.
      if (!(v = proximo())) {
        std::fprintf(stderr, "previa: falta o valor de %s\n", a.c_str());
        return std::nullopt;
      }
      std::pair<std::string, std::string> par;
      double d = 0;
      // Each test joins the option name with the check of its value. A known option with a bad
      // value, such as "--t abc", fails its own test, matches none of the others and ends in the
      // final else as an invalid option.
      if (a == "--cena") {
        o.cena = v;
      } else if (a == "--escala" && numero(v, d) && d <= 8) {  // 8× is already a 4320-pixel window
        o.escala = d;
      } else if (a == "--t" && numero(v, d)) {
        o.t = d;
      } else if (a == "--hover") {
        o.apontado = v;
      } else if (a == "--pressionado") {
        o.pressionado = v;
      } else if (a == "--foco") {
        o.foco = v;
      } else if (a == "--valor" && dividir(v, par)) {
        o.valores.push_back(par);
      } else if (a == "--erro" && dividir(v, par)) {
        o.erros.push_back(par);
      } else if (a == "--aviso" && dividir(v, par)) {
        o.avisos.push_back(par);
      } else if (a == "--fundo") {
        char* fim = nullptr;
        // The whole string must be hexadecimal and fit in 24 bits. Fewer digits fill from the
        // right, so "FF" is 0000FF, pure blue.
        const unsigned long c = std::strtoul(v, &fim, 16);
        if (fim == v || *fim != 0 || c > 0xFFFFFF) {
          std::fprintf(stderr, "previa: cor inválida %s\n", v);
          return std::nullopt;
        }
        o.fundo = static_cast<uint32_t>(c);
      } else if (a == "--montar") {
        o.montar = v;
      } else if (a == "--param" && dividir(v, par)) {
        o.params.push_back(par);
      } else if (a == "--altura-util" && numero(v, d) && d > 0) {
        o.alturaUtil = static_cast<int>(d);
      } else if (a == "--dica-aberta") {
        o.dicasAbertas.push_back(v);
      } else if (a == "--todas") {
        o.todas = v;
      } else {
        std::fprintf(stderr, "previa: opção inválida %s %s\n", a.c_str(), v);
        return std::nullopt;
      }
    } else if (o.saida.empty()) {
      o.saida = a;
    } else {
      std::fprintf(stderr, "previa: argumento a mais %s\n", a.c_str());
      return std::nullopt;
    }
  }
  // There must be something to produce: the list, a folder or an output file. This is the one
  // rejection without its own message; main answers it with the usage text.
  if (!o.lista && o.todas.empty() && o.saida.empty()) return std::nullopt;
  return o;
}

// The frame is premultiplied; composited over an opaque background the sum is the visible colour.
bool gravar(const Imagem& img, const std::string& arquivo, uint32_t fundo, bool transparente) {
  const int w = img.largura(), h = img.altura();
  // The cast comes first so that the product is computed in size_t and not in int.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  const uint8_t f[3] = {static_cast<uint8_t>(fundo >> 16), static_cast<uint8_t>(fundo >> 8),
                        static_cast<uint8_t>(fundo)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The frame's coordinates begin at (x0, y0), while the PNG's begin at (0, 0).
      const uint8_t* s = img.em(img.x0 + x, img.y0 + y);
      uint8_t* d = &px[(static_cast<size_t>(y) * w + x) * 4];
      const int a = s[3];
      // PNG stores straight alpha, so the transparent case divides the colour by alpha, rounding
      // to nearest: 64 at alpha 128 becomes 16384 / 128 = 128. Alpha 0 is handled apart to avoid
      // dividing by zero. Over a background channel of 60 the same pixel becomes 64 + (60 * 127 +
      // 127) / 255 = 94. The cap at 255 keeps the narrowing cast from wrapping.
      for (int c = 0; c < 3; ++c) {
        if (transparente)
          d[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (s[c] * 255 + a / 2) / a));
        else
          d[c] = static_cast<uint8_t>(std::min(255, s[c] + (f[c] * (255 - a) + 127) / 255));
      }
      d[3] = transparente ? static_cast<uint8_t>(a) : 255;
    }
  }
  if (!stbi_write_png(arquivo.c_str(), w, h, 4, px.data(), w * 4)) {
    std::fprintf(stderr, "previa: não consegui gravar %s\n", arquivo.c_str());
    return false;
  }
  return true;
}

// A built-in scene made with the given data, as the dialog flows make it.
std::optional<Cena> montarCena(const Opcoes& o) {
  // Reads through all the pairs without stopping, so the last value given for a name wins. A name
  // that was not given yields an empty string, which the callers below treat as the default.
  auto param = [&o](const std::string& nome) {
    std::string v;
    for (const auto& [k, valor] : o.params)
      if (k == nome) v = valor;
    return v;
  };
  const std::string versao = TOCAVISO_VERSAO;
  if (o.montar == "configurar") {
    Cena c = cenaConfigurar(versao, ".tocaviso.brevanta.com.br");
    if (!param("texto").empty()) c.texto = param("texto");
    return c;
  }
  if (o.montar == "info") {
    Cena c = cenaInfo(param("titulo"), param("texto"), versao);
    if (param("ajuda") == "0") c.ajuda = false;
    return c;
  }
  if (o.montar == "remover") return cenaRemover(versao);
  // The flags have different defaults: ativa, lista, falhou, reenviar and semid are on only when
  // given as "1", while testar is on unless given as "0".
  if (o.montar == "sobre")
    return cenaSobre(versao, param("endereco"), param("situacao"), param("ultima"),
                     param("ativa") == "1", param("marca").empty() ? "check" : param("marca"),
                     param("lista") == "1",
                     FalhaDoAviso{param("falhou") == "1", param("reenviar") == "1"},
                     param("semid") == "1", param("testar") != "0");
  if (o.montar == "teste") {
    const std::string fase = param("fase");
    // An absent or unknown fase falls back to Enviando and is not an error.
    const FaseTeste f = fase == "entregue" ? FaseTeste::Entregue
                        : fase == "falhou" ? FaseTeste::Falhou
                                           : FaseTeste::Enviando;
    return cenaTeste(versao, f, param("sistema"), param("numero"), param("detalhe"));
  }
  if (o.montar == "pronto")
    return cenaPronto(versao, param("bina"), param("porta"), param("sistema"));
  if (o.montar == "ajuda") return cenaAjuda(versao);
  return std::nullopt;
}

// %g drops trailing zeros, so the file names get "@1x", "@1.5x" and "@2x".
std::string textoEscala(double e) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", e);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  const auto opcoes = lerOpcoes(argc, argv);
  if (!opcoes) {
    std::fputs(kUso, stderr);
    return 2;
  }
  const Opcoes& o = *opcoes;
  const std::vector<Amostra> amostras = catalogo();

  if (o.lista) {
    for (const Amostra& a : amostras) std::printf("%s\n", a.nome.c_str());
    return 0;
  }

  // Here each scene is drawn in its typical state; of the drawing options, only the background and
  // the transparency apply.
  if (!o.todas.empty()) {
    std::error_code erro;
    // The error code form does not throw when the folder cannot be made; the trouble then shows as
    // failed writes, which are counted below.
    std::filesystem::create_directories(o.todas, erro);
    int falhas = 0;
    for (const Amostra& a : amostras) {
      for (double e : {1.0, 1.5, 2.0}) {
        Desenho d(a.cena, e);
        const std::string arquivo =
            (std::filesystem::path(o.todas) / (a.nome + "@" + textoEscala(e) + "x.png")).string();
        if (!gravar(d.quadro(a.tipico), arquivo, o.fundo, o.transparente)) ++falhas;
      }
    }
    // The 3 is the number of scales in the loop above, so the two must change together.
    std::printf("%zu cenas em %s\n", amostras.size() * 3, o.todas.c_str());
    return falhas ? 1 : 0;
  }

  Amostra montada;
  // Points either to montada or to an element of amostras, so both must stay alive and unmoved
  // until the drawing is done.
  const Amostra* amostra = nullptr;
  if (!o.montar.empty()) {
    auto cena = montarCena(o);
    if (!cena) {
      std::fprintf(stderr, "previa: tipo de cena desconhecido %s\n", o.montar.c_str());
      return 2;
    }
    montada = {o.montar, std::move(*cena), Estado{1.0}};
    amostra = &montada;
  }
  // The test on amostra lets an assembled scene take precedence over --cena, and otherwise keeps
  // the first catalogue entry with that name.
  for (const Amostra& a : amostras)
    if (!amostra && a.nome == o.cena) amostra = &a;
  if (!amostra) {
    std::fprintf(stderr, "previa: cena desconhecida %s (veja --lista)\n", o.cena.c_str());
    return 2;
  }
  // Works on a copy, because the sample is reached through a const pointer.
  Estado s = amostra->tipico;
  if (o.t) s.t = *o.t;
  if (o.apontado) s.apontado = *o.apontado;
  if (o.pressionado) s.pressionado = *o.pressionado;
  if (o.foco) s.foco = *o.foco;
  for (const auto& [id, texto] : o.valores) {
    // As typed into the empty field: filtered and limited like the window's input.
    s.valores[id].clear();
    size_t cursor = 0;
    (void)amostra->cena.inserir(s.valores, id, texto, cursor);
  }
  // The order matters: the validator must see the values typed above, and its result replaces the
  // whole error map, so the messages from --erro have to be added afterwards.
  if (o.validar && amostra->cena.validar) s.erros = amostra->cena.validar(s.valores);
  for (const auto& [id, msg] : o.erros) s.erros[id] = msg;
  for (const auto& [id, msg] : o.avisos) s.avisos[id] = msg;

  // The open hints are passed only to the height-limited drawing, so --dica-aberta changes nothing
  // without --altura-util.
  Desenho d = o.alturaUtil > 0
                  ? tocaviso::desenhoQueCabe(amostra->cena, o.escala, o.alturaUtil, o.dicasAbertas)
                  : Desenho(amostra->cena, o.escala);
  // Areas are held in scene units and printed in pixels, cut to whole numbers: 11 units at scale
  // 1.5 print as 16. The scale is the drawing's own, since fitting to a height may reduce it. The
  // PNG is still written afterwards.
  if (o.areas)
    for (const Area& a : d.areas())
      std::printf("%s %d %d %d %d\n", a.id.c_str(), static_cast<int>(a.x * d.escala()),
                  static_cast<int>(a.y * d.escala()), static_cast<int>(a.w * d.escala()),
                  static_cast<int>(a.h * d.escala()));
  return gravar(d.quadro(s), o.saida, o.fundo, o.transparente) ? 0 : 1;
}
