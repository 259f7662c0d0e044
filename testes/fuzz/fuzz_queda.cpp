// The previous run's crash file, whatever it holds, copied into the log: the report is the dated
// header and at most 4000 bytes of the trimmed text, and the log line made of it is one line of
// valid UTF-8 without control characters.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "base/utf.hpp"
#include "diagnostico/log.hpp"
#include "diagnostico/queda.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho < 6 || tamanho > 12288) return 0;
  using namespace tocaviso;
  std::tm quando{};
  // Any field values, as a broken clock might give them.
  quando.tm_mday = static_cast<int8_t>(dados[0]);
  quando.tm_mon = static_cast<int8_t>(dados[1]);
  quando.tm_hour = static_cast<int8_t>(dados[2]);
  quando.tm_min = static_cast<int8_t>(dados[3]);
  quando.tm_sec = static_cast<int8_t>(dados[4]);
  quando.tm_year = static_cast<int8_t>(dados[5]) * 100;
  const std::string_view conteudo(reinterpret_cast<const char*>(dados) + 6, tamanho - 6);

  const std::string r = relatorioDeQueda(conteudo, quando);
  const size_t cabecalho = r.find(":\n");
  if (r.empty()) {
    for (unsigned char c : conteudo)
      if (!(c == ' ' || (c >= '\t' && c <= '\r'))) std::abort();  // only white space gives none
    return 0;
  }
  if (r.rfind("às ", 0) != 0 || cabecalho == std::string::npos) std::abort();
  if (r.size() - cabecalho - 2 > 4000) std::abort();

  const std::string linha = linhaDeLog(quando, "a execução anterior caiu " + repararUtf8(r));
  if (linha.find('\n') != linha.size() - 1) std::abort();
  for (size_t i = 0; i + 1 < linha.size();) {
    const PontoUtf8 p = lerUtf8(linha, i);
    if (!p.valido || p.ponto < 0x20 || p.ponto == 0x7F || (p.ponto >= 0x80 && p.ponto < 0xA0))
      std::abort();
    i += p.tamanho;
  }
  return 0;
}
