#include "instancia/instancia.hpp"

namespace tocaviso {

DecisaoInstancia decidirInstancia(EstadoMutex mutex, EstadoTrava trava, bool eventoDeSair) {
  const bool mutexDeOutro = mutex == EstadoMutex::Existia || mutex == EstadoMutex::AcessoNegado;
  switch (trava) {
    case EstadoTrava::Ocupada:
      // Only a running copy of this version holds the lock, in this session or another.
      return {Decisao::OutraCopia,
              mutex == EstadoMutex::Criado ? MotivoDecisao::OutraSessao : MotivoDecisao::Nenhum};
    case EstadoTrava::Tomada:
      if (mutex == EstadoMutex::Criado) return {Decisao::Unica};
      if (!mutexDeOutro) return {Decisao::Unica, MotivoDecisao::NomeTomado};
      // A copy of an older version holds only the mutex, and listens for the quit event; a mutex
      // without either is someone else's.
      if (eventoDeSair) return {Decisao::CopiaAntiga};
      return {Decisao::Unica, MotivoDecisao::MutexAlheio};
    case EstadoTrava::Indisponivel:
      break;
  }
  if (mutexDeOutro) return {Decisao::OutraCopia, MotivoDecisao::SemTrava};
  if (mutex == EstadoMutex::Criado) return {Decisao::Unica, MotivoDecisao::SemTrava};
  return {Decisao::Unica, MotivoDecisao::SemTravaNemMutex};
}

}  // namespace tocaviso
