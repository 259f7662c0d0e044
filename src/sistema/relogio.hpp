// Time as every loop of the program sees it (the serial session, the dispatcher's repeat window,
// the call list's writes), the restart signal those loops wait on, and the one way of running a
// chore later. Tests bring a fake clock that jumps instead of sleeping.
#pragma once

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>

namespace tocaviso {

// A one-slot queue without data: posting never blocks, a second post before the first is taken is
// absorbed, and the taker can poll it or wait for it with a time-out.
class SinalReinicio {
 public:
  void postar();
  // Takes a pending signal; false when none was pending.
  bool tomar();
  // Waits up to `prazo` for a signal and takes it; false on time-out.
  bool esperar(std::chrono::milliseconds prazo);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool pendente_ = false;
};

// `agora` is the steady instant that intervals and silences are measured with, `horaLocal` the
// wall-clock time (the Toptron clock command, the age of a listed call).
class Relogio {
 public:
  using Instante = std::chrono::steady_clock::time_point;
  virtual ~Relogio() = default;
  virtual Instante agora() = 0;
  virtual void dormir(std::chrono::milliseconds d) = 0;
  virtual std::tm horaLocal() = 0;
  // Waits for the restart signal at most `prazo`; true when it came, and then it is taken.
  virtual bool esperarReinicio(SinalReinicio& sinal, std::chrono::milliseconds prazo) = 0;
};

// The real clock.
Relogio& relogioReal();

// Runs `tarefa` on a thread the program already has once `quando` (on the steady clock) has come,
// later rather than sooner; any thread may ask. Under Wine every thread keeps about 1 MiB resident
// while it lives, so a chore borrows one instead of keeping its own.
using Agendar = std::function<void(Relogio::Instante quando, std::function<void()> tarefa)>;

}  // namespace tocaviso
