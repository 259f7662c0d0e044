// The restart signal and the system's clock.
#include "sistema/relogio.hpp"

#include <thread>
#include <utility>

#include "sistema/sistema.hpp"

namespace tocaviso {

// Keeps one pending flag under a mutex: posting sets it and wakes the waiters, while polling and
// waiting read and clear it under the same lock, so one post satisfies one taker. The real clock
// passes its wait straight to the signal.
void SinalReinicio::postar() {
  {
    std::lock_guard<std::mutex> t(mu_);
    pendente_ = true;
  }
  cv_.notify_all();
}

bool SinalReinicio::tomar() {
  std::lock_guard<std::mutex> t(mu_);
  return std::exchange(pendente_, false);
}

bool SinalReinicio::esperar(std::chrono::milliseconds prazo) {
  std::unique_lock<std::mutex> t(mu_);
  // The predicate catches a signal posted before the wait began and ignores spurious wake-ups.
  // With several waiters, the first to clear the flag takes it and the others go on waiting.
  if (!cv_.wait_for(t, prazo, [this] { return pendente_; })) return false;
  pendente_ = false;
  return true;
}

namespace {

class RelogioSistema final : public Relogio {
 public:
  Instante agora() override { return std::chrono::steady_clock::now(); }
  void dormir(std::chrono::milliseconds d) override { std::this_thread::sleep_for(d); }
  std::tm horaLocal() override { return sistema::horaLocal(); }
  bool esperarReinicio(SinalReinicio& sinal, std::chrono::milliseconds prazo) override {
    return sinal.esperar(prazo);
  }
};

}  // namespace

Relogio& relogioReal() {
  static RelogioSistema r;
  return r;
}

}  // namespace tocaviso
