// Where a test or a benchmark runs the program's chores (the call list's writes, which the program
// runs on the tray's thread): one thread of its own that runs each task once its time has come,
// in their order.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "sistema/relogio.hpp"

namespace tocaviso::teste {

class Tarefas {
 public:
  Tarefas() : linha_([this] { rodar(); }) {}
  // Tasks not yet due are dropped.
  ~Tarefas() {
    {
      std::lock_guard<std::mutex> t(mu_);
      fim_ = true;
    }
    cv_.notify_all();
    linha_.join();
  }
  Tarefas(const Tarefas&) = delete;
  Tarefas& operator=(const Tarefas&) = delete;

  Agendar agendar() {
    return [this](Relogio::Instante quando, std::function<void()> tarefa) {
      {
        std::lock_guard<std::mutex> t(mu_);
        fila_.emplace(quando, std::move(tarefa));
      }
      cv_.notify_all();
    };
  }

 private:
  void rodar() {
    std::unique_lock<std::mutex> t(mu_);
    while (!fim_) {
      if (fila_.empty()) {
        cv_.wait(t);
      } else if (cv_.wait_until(t, fila_.begin()->first) == std::cv_status::timeout) {
        std::function<void()> tarefa = std::move(fila_.begin()->second);
        fila_.erase(fila_.begin());
        t.unlock();
        tarefa();
        t.lock();
      }
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::multimap<Relogio::Instante, std::function<void()>> fila_;
  bool fim_ = false;
  std::thread linha_;  // last: starts once the rest is there
};

}  // namespace tocaviso::teste
