// The parser and its old reference fed the same bytes cut at the same places: the calls of every
// read and the bytes left pending must agree. Shared by the differential test and fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "apoio/parser_antigo.hpp"
#include "bina/parser.hpp"

namespace tocaviso {

inline constexpr const char* kModelosParser[] = {"auto", "toptron", "icbox", "modem", "generico"};

// The first read after which the two disagree, or -1. The reads are cut by a small generator
// seeded with `semente`, 1 to `maximoLeitura` bytes each.
inline long primeiraDiferenca(std::string_view nome, std::string_view bytes, std::uint32_t semente,
                              std::size_t maximoLeitura = 256) {
  const Modelo modelo = *modeloDoNome(nome);
  Parser novo(modelo);
  antigo::ParserAntigo velho(modelo);
  long leitura = 0;
  while (!bytes.empty()) {
    semente = semente * 1103515245u + 12345u;
    std::size_t n = std::min<std::size_t>(bytes.size(), 1 + (semente >> 16) % maximoLeitura);
    if (novo.alimentar(bytes.substr(0, n)) != velho.alimentar(bytes.substr(0, n))) return leitura;
    if (novo.pendentes() != velho.pendentes()) return leitura;
    bytes.remove_prefix(n);
    ++leitura;
  }
  if (novo.ocioso() != velho.ocioso() || novo.pendentes() != velho.pendentes()) return leitura;
  return -1;
}

}  // namespace tocaviso
