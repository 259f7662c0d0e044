#!/usr/bin/env bash
# Signs the executable with Authenticode (osslsigncode), so a downloaded release meets no "O Windows
# protegeu o computador" for an unknown publisher. The certificate and its password come from files
# named in the environment; the password is read from its file (-readpass), never put on a command
# line, where any process of the machine could read it.
#
#   TOCAVISO_CERTIFICADO=loja.pfx TOCAVISO_SENHA=senha.txt [TOCAVISO_CARIMBO=http://carimbo.exemplo] \
#     bash ferramentas/assinar.sh [entrada.exe [saida.exe]]
#
# Defaults: build/windows/tocaviso.exe signed into build/windows/tocaviso-assinado.exe. With
# TOCAVISO_CARIMBO, the signature gets a timestamp from that server (RFC 3161), so it stays valid
# after the certificate expires.
#
#   bash ferramentas/assinar.sh --prova [entrada.exe [saida.exe]]
#
# makes a throwaway self-signed certificate in a temporary folder, signs with it through the same
# path and verifies the signature against that certificate: what the CI runs on every change.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"

assinar() {  # entrada saida certificado senha
  local carimbo=()
  if [ -n "${TOCAVISO_CARIMBO:-}" ]; then carimbo=(-ts "$TOCAVISO_CARIMBO"); fi
  rm -f "$2"
  osslsigncode sign -pkcs12 "$3" -readpass "$4" -h sha256 -n "Tocaviso" \
    -i "https://www.brevanta.com.br" "${carimbo[@]}" -in "$1" -out "$2"
}

if [ "${1:-}" = "--prova" ]; then
  shift
  entrada="${1:-$raiz/build/windows/tocaviso.exe}"
  saida="${2:-$raiz/build/windows/tocaviso-assinado.exe}"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  openssl rand -hex 16 >"$tmp/senha"
  openssl req -x509 -newkey rsa:2048 -sha256 -days 1 -nodes -subj "/CN=Tocaviso (teste)" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$tmp/chave.pem" -out "$tmp/cert.pem" \
    2>/dev/null
  openssl pkcs12 -export -inkey "$tmp/chave.pem" -in "$tmp/cert.pem" -out "$tmp/cert.pfx" \
    -passout "file:$tmp/senha"
  TOCAVISO_CARIMBO="" assinar "$entrada" "$saida" "$tmp/cert.pfx" "$tmp/senha"
  osslsigncode verify -CAfile "$tmp/cert.pem" -in "$saida"
  exit 0
fi

: "${TOCAVISO_CERTIFICADO:?defina TOCAVISO_CERTIFICADO com o arquivo .pfx do certificado}"
: "${TOCAVISO_SENHA:?defina TOCAVISO_SENHA com o arquivo que guarda a senha do certificado}"
entrada="${1:-$raiz/build/windows/tocaviso.exe}"
saida="${2:-$raiz/build/windows/tocaviso-assinado.exe}"
assinar "$entrada" "$saida" "$TOCAVISO_CERTIFICADO" "$TOCAVISO_SENHA"
osslsigncode verify -in "$saida" || echo "aviso: a assinatura não se confirmou contra as raízes deste sistema" >&2
echo "assinado: $saida"
