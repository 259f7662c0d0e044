"""The shop's web system on 127.0.0.1: records every request and answers from a script."""
import http.server
import pathlib
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time


class Pedido:
    def __init__(self, caminho, cabecalhos, quando):
        self.caminho = caminho
        self.cabecalhos = cabecalhos
        self.quando = quando

    def __repr__(self):
        return f"Pedido({self.caminho!r})"


class _Servidor(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A copy of the program that ends (a hand-over, the end of a test) resets the connection it
        # kept alive: nothing went wrong on this side.
        if isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            return
        super().handle_error(request, client_address)


class SistemaWeb:
    CORPO = b"<html>\n  <body>\n    Cliente: Fulano de Tal\n  </body>\n</html>\n"

    def __init__(self, tls=False):
        """With tls, it answers HTTPS with a self-signed certificate that no client may trust."""
        self.tls = tls
        self.pedidos = []
        self.roteiro = []       # statuses to answer, in order; after it runs out, 200
        self._cv = threading.Condition()
        sistema = self

        class Tratador(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):  # noqa: N802
                quando = time.monotonic()
                with sistema._cv:
                    sistema.pedidos.append(Pedido(self.path, dict(self.headers.items()), quando))
                    status = sistema.roteiro.pop(0) if sistema.roteiro else 200
                    sistema._cv.notify_all()
                corpo = sistema.CORPO if status < 300 else f"erro {status}\n".encode()
                self.send_response(status)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(corpo)))
                self.end_headers()
                self.wfile.write(corpo)

            def log_message(self, *a):
                pass

        self.httpd = _Servidor(("127.0.0.1", 0), Tratador)
        self.porta = self.httpd.server_address[1]
        if tls:
            pasta = pathlib.Path(tempfile.mkdtemp(prefix="tocaviso-tls-"))
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                            "-subj", "/CN=127.0.0.1", "-keyout", str(pasta / "chave.pem"),
                            "-out", str(pasta / "cert.pem")], check=True, capture_output=True)
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(pasta / "cert.pem", pasta / "chave.pem")
            self.httpd.socket = ctx.wrap_socket(self.httpd.socket, server_side=True)
        self._thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    @property
    def modeloURL(self):
        esquema = "https" if self.tls else "http"
        return f"{esquema}://127.0.0.1:{self.porta}/alertas/ligacao/{{numero}}"

    def iniciar(self):
        self._thread.start()
        return self

    def parar(self):
        self.httpd.shutdown()
        self.httpd.server_close()

    def limpar(self, roteiro=()):
        with self._cv:
            self.pedidos.clear()
            self.roteiro = list(roteiro)

    def esperarPedidos(self, n, prazo=20.0):
        """Waits for at least n requests; returns the list (possibly shorter after the time-out)."""
        fim = time.monotonic() + prazo
        with self._cv:
            while len(self.pedidos) < n:
                resta = fim - time.monotonic()
                if resta <= 0:
                    break
                self._cv.wait(resta)
            return list(self.pedidos)


class ServidorGotejando:
    """A web system that takes the request and then sends its answer's headers one byte a second, for
    longer than any client waits; it counts the connections the client still holds open."""

    def __init__(self, intervalo=1.0, bytes_=120):
        self.intervalo = intervalo
        self.bytes = bytes_
        self.abertas = 0
        self.atendidas = 0
        self._mu = threading.Lock()
        self._parar = threading.Event()
        self.escuta = socket.create_server(("127.0.0.1", 0))
        self.porta = self.escuta.getsockname()[1]
        self._thread = threading.Thread(target=self._aceitar, daemon=True)

    @property
    def modeloURL(self):
        return f"http://127.0.0.1:{self.porta}/alertas/ligacao/{{numero}}"

    def iniciar(self):
        self._thread.start()
        return self

    def parar(self):
        self._parar.set()
        self.escuta.close()

    def _aceitar(self):
        while not self._parar.is_set():
            try:
                c, _ = self.escuta.accept()
            except OSError:
                return
            threading.Thread(target=self._gotejar, args=(c,), daemon=True).start()

    def _gotejar(self, c):
        with self._mu:
            self.abertas += 1
            self.atendidas += 1
        try:
            c.settimeout(self.intervalo)
            cabecalho = b"HTTP/1.1 200 OK\r\nX-Demora: " + b"a" * self.bytes
            for b in cabecalho:
                if self._parar.is_set():
                    break
                c.sendall(bytes([b]))
                try:
                    if c.recv(4096) == b"":  # the client hung up
                        break
                except socket.timeout:
                    pass
        except OSError:
            pass
        finally:
            c.close()
            with self._mu:
                self.abertas -= 1
