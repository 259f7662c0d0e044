#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz", clang + libFuzzer) into build/fuzz and runs each one for
# a bounded time: the first argument, in seconds (default 30). Exits non-zero when a target crashes;
# the crashing input is left in build/fuzz/achados/<target>/. TOCAVISO_BUILD_FUZZ names another
# build folder, for someone who must not touch the shared one.
set -eu

segundos="${1:-30}"
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
build="${TOCAVISO_BUILD_FUZZ:-$raiz/build/fuzz}"

cmake --preset fuzz -S "$raiz" -B "$build" >/dev/null
cmake --build "$build" -j"${TOCAVISO_JOBS:-$(nproc)}"  # TOCAVISO_JOBS limits the jobs on a shared machine

# One target per core at a time (TOCAVISO_JOBS fewer), each with its own log; results are printed
# in the targets' order once all have run.
paralelos="${TOCAVISO_JOBS:-$(nproc)}"

rodar_alvo() {
  alvo="$1"
  corpus="$build/corpus/$alvo"
  achados="$build/achados/$alvo"
  sementes="$raiz/testes/fuzz/sementes/$alvo"
  mkdir -p "$corpus" "$achados"
  # The stream parser must see inputs past its 4096-byte pending limit, the crash report past its
  # 4000 bytes, the web answer past its 300 kept bytes.
  case "$alvo" in
    fuzz_parser | fuzz_parser_diferencial | fuzz_queda) tamanho=12288 ;;
    fuzz_resposta) tamanho=8192 ;;
    *) tamanho=4096 ;;
  esac
  # New inputs go to the first corpus folder; the seeds in the repository are only read.
  if "$build/$alvo" -max_total_time="$segundos" -max_len="$tamanho" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$achados/" -print_final_stats=1 "$corpus" \
      $( [ -d "$sementes" ] && echo "$sementes" ) 2>"$build/$alvo.log"; then
    echo 0 >"$build/$alvo.status"
  else
    echo 1 >"$build/$alvo.status"
  fi
}

alvos=""
for fonte in "$raiz"/testes/fuzz/*.cpp; do
  alvos="$alvos $(basename "$fonte" .cpp)"
done
rodando=0
for alvo in $alvos; do
  rm -f "$build/$alvo.status"
  if [ "$rodando" -ge "$paralelos" ]; then
    wait -n
    rodando=$((rodando - 1))
  fi
  rodar_alvo "$alvo" &
  rodando=$((rodando + 1))
done
wait

falhas=0
total=0
for alvo in $alvos; do
  total=$((total + 1))
  echo "== $alvo por ${segundos}s"
  if [ "$(cat "$build/$alvo.status" 2>/dev/null)" != 0 ]; then
    echo "FALHOU: $alvo (veja $build/$alvo.log e $build/achados/$alvo/)"
    tail -n 30 "$build/$alvo.log"
    falhas=$((falhas + 1))
  else
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$build/$alvo.log" || true
  fi
done

echo "fuzzing: $total alvos por ${segundos}s cada, $paralelos de cada vez; $falhas falharam"
[ "$falhas" -eq 0 ]
