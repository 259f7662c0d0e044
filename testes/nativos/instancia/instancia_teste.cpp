#include <gtest/gtest.h>

#include "instancia/instancia.hpp"

namespace tocaviso {
namespace {

// The mutex and the lock decide together: another kind of object under the mutex's name, or a
// foreign mutex, cannot make a second copy run nor keep the only one from running.
TEST(Instancia, DecisaoDaGuarda) {
  using M = EstadoMutex;
  using T = EstadoTrava;
  using D = Decisao;
  using Mo = MotivoDecisao;
  struct Caso {
    M mutex;
    T trava;
    bool eventoDeSair;
    D decisao;
    Mo motivo;
  } casos[] = {
      {M::Criado, T::Tomada, false, D::Unica, Mo::Nenhum},
      {M::Existia, T::Ocupada, true, D::OutraCopia, Mo::Nenhum},
      {M::AcessoNegado, T::Ocupada, false, D::OutraCopia, Mo::Nenhum},
      // Another session of the same user runs it: its mutex is in the other session.
      {M::Criado, T::Ocupada, false, D::OutraCopia, Mo::OutraSessao},
      // An event or a file mapping under the name: the lock alone decides, both ways.
      {M::NomeOcupado, T::Tomada, false, D::Unica, Mo::NomeTomado},
      {M::NomeOcupado, T::Ocupada, false, D::OutraCopia, Mo::Nenhum},
      {M::Falhou, T::Tomada, false, D::Unica, Mo::NomeTomado},
      // The mutex without the lock: an older version's copy (it listens for the quit signal)...
      {M::Existia, T::Tomada, true, D::CopiaAntiga, Mo::Nenhum},
      {M::AcessoNegado, T::Tomada, true, D::CopiaAntiga, Mo::Nenhum},
      // ...or someone's own mutex of that name.
      {M::Existia, T::Tomada, false, D::Unica, Mo::MutexAlheio},
      // No lock file to be had: the mutex alone, as before.
      {M::Criado, T::Indisponivel, false, D::Unica, Mo::SemTrava},
      {M::Existia, T::Indisponivel, true, D::OutraCopia, Mo::SemTrava},
      {M::NomeOcupado, T::Indisponivel, false, D::Unica, Mo::SemTravaNemMutex},
  };
  for (const Caso& c : casos) {
    auto d = decidirInstancia(c.mutex, c.trava, c.eventoDeSair);
    EXPECT_EQ(d.decisao, c.decisao)
        << static_cast<int>(c.mutex) << "/" << static_cast<int>(c.trava);
    EXPECT_EQ(d.motivo, c.motivo) << static_cast<int>(c.mutex) << "/" << static_cast<int>(c.trava);
  }
}

}  // namespace
}  // namespace tocaviso
