// Crash capture: a fatal error of this run goes to "queda.log" in the data folder (besides the
// standard error), and the next run reports what the previous one left there.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace tocaviso {

// The report of a crash file's content: "às DD/MM HH:MM:SS:\n" and the first 4000 bytes of the
// trimmed text; empty when the text is only white space.
std::string relatorioDeQueda(std::string_view conteudo, const std::tm& modificacao);

// Reads the previous run's report from `caminho`, empties the file and hands it to `armar` as this
// run's crash output. Returns the report (empty when there was none).
std::string prepararQuedaEm(const std::string& caminho,
                            const std::function<void(const std::string&)>& armar);

// Points the process's fatal-error output at this file: unhandled exceptions on any thread and
// uncaught C++ exceptions are written there with the code, the faulting address and a stack trace.
void armarCapturaDeQueda(const std::string& caminho);

}  // namespace tocaviso
