"""Screenshots and frames as plain RGB arrays: the X display's XWD dump decoded here (the `convert`
on PATH may be a stand-in), PNG read and written with zlib alone, and the comparison of a window on
the screen with the frame the preview tool renders for the same scene and state."""
import struct
import zlib


class Imagem:
    """Width, height and bytes R, G, B per pixel, rows top-down."""

    def __init__(self, w, h, rgb):
        self.w, self.h, self.rgb = w, h, rgb

    def pixel(self, x, y):
        i = (y * self.w + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def recorte(self, x, y, w, h):
        linhas = bytearray()
        for yy in range(y, y + h):
            i = (yy * self.w + x) * 3
            linhas += self.rgb[i:i + w * 3]
        return Imagem(w, h, bytes(linhas))

    def gravarPng(self, caminho):
        cru = b"".join(b"\0" + self.rgb[y * self.w * 3:(y + 1) * self.w * 3] for y in range(self.h))

        def bloco(tipo, dados):
            return struct.pack(">I", len(dados)) + tipo + dados + struct.pack(">I", zlib.crc32(tipo + dados))

        with open(caminho, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + bloco(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                    + bloco(b"IDAT", zlib.compress(cru, 6)) + bloco(b"IEND", b""))


def lerXwd(dados):
    """A ZPixmap XWD of 24 or 32 bits per pixel, as xwd -root writes it."""
    campos = struct.unpack(">25I", dados[:100])
    tamanhoCabecalho, _, formato, _, w, h = campos[:6]
    ordem, bpp, porLinha = campos[7], campos[11], campos[12]
    mascaras = campos[14:17]
    ncores = campos[19]
    if formato != 2 or bpp not in (24, 32):
        raise ValueError(f"XWD não suportado: formato {formato}, {bpp} bits por pixel")
    inicio = tamanhoCabecalho + ncores * 12
    passo = bpp // 8
    fim = "<" if ordem == 0 else ">"
    deslocamentos = [(m & -m).bit_length() - 1 for m in mascaras]
    rgb = bytearray(w * h * 3)
    rapido = passo == 4 and ordem == 0 and mascaras == (0xFF0000, 0xFF00, 0xFF)
    for y in range(h):
        linha = dados[inicio + y * porLinha: inicio + y * porLinha + w * passo]
        o = y * w * 3
        if rapido:  # bytes B, G, R, X: the usual 24-bit TrueColor of Xvfb
            destino = memoryview(rgb)[o:o + w * 3]
            destino[0::3], destino[1::3], destino[2::3] = linha[2::4], linha[1::4], linha[0::4]
            continue
        if passo == 4:
            valores = struct.unpack(f"{fim}{w}I", linha)
        else:
            valores = [int.from_bytes(linha[i:i + 3], "little" if ordem == 0 else "big") for i in range(0, len(linha), 3)]
        for x, v in enumerate(valores):
            for c in range(3):
                rgb[o + 3 * x + c] = (v & mascaras[c]) >> deslocamentos[c]
    return Imagem(w, h, bytes(rgb))


def lerPng(caminho):
    """An 8-bit RGB or RGBA PNG, not interlaced (what the preview tool writes); alpha dropped."""
    with open(caminho, "rb") as f:
        dados = f.read()
    assert dados[:8] == b"\x89PNG\r\n\x1a\n", caminho
    i, idat, w, h, tipo = 8, b"", 0, 0, 0
    while i < len(dados):
        n, t = struct.unpack(">I4s", dados[i:i + 8])
        corpo = dados[i + 8:i + 8 + n]
        if t == b"IHDR":
            w, h, prof, tipo = struct.unpack(">IIBB", corpo[:10])
            assert prof == 8 and tipo in (2, 6), (prof, tipo)
        elif t == b"IDAT":
            idat += corpo
        i += 12 + n
    bpp = 4 if tipo == 6 else 3
    cru = zlib.decompress(idat)
    passo = w * bpp
    anterior = bytearray(passo)
    rgb = bytearray()
    for y in range(h):
        filtro = cru[y * (passo + 1)]
        linha = bytearray(cru[y * (passo + 1) + 1:(y + 1) * (passo + 1)])
        for x in range(passo):
            a = linha[x - bpp] if x >= bpp else 0
            b = anterior[x]
            c = anterior[x - bpp] if x >= bpp else 0
            if filtro == 1:
                linha[x] = (linha[x] + a) & 255
            elif filtro == 2:
                linha[x] = (linha[x] + b) & 255
            elif filtro == 3:
                linha[x] = (linha[x] + (a + b) // 2) & 255
            elif filtro == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                linha[x] = (linha[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        anterior = linha
        if bpp == 3:
            rgb += linha
        else:
            for x in range(w):
                rgb += linha[4 * x:4 * x + 3]
    return Imagem(w, h, bytes(rgb))


class Esperada:
    """The frames of one scene in one state at several animation times. A pixel that changes
    between them is animated and not compared; every other one must match the screen."""

    def __init__(self, quadros, passo=2, limiteAnimacao=24):
        self.quadros = quadros
        q = quadros[0]
        self.w, self.h, self.passo = q.w, q.h, passo
        self.amostras = []
        for y in range(0, q.h, passo):
            for x in range(0, q.w, passo):
                p = q.pixel(x, y)
                if all(max(abs(p[i] - o.pixel(x, y)[i]) for i in range(3)) <= limiteAnimacao for o in quadros[1:]):
                    self.amostras.append((x, y, p))


def diferenca(tela, esperada, x0, y0, limite=48, ladrilho=16, salto=1):
    """(share of the fixed pixels that differ on the screen, the worst share in one 16-pixel tile)
    for the scene placed at (x0, y0). Outside the screen counts as different."""
    ruins = total = 0
    porLadrilho = {}
    for x, y, p in esperada.amostras[::salto]:
        total += 1
        tx, ty = x0 + x, y0 + y
        chave = (x // ladrilho, y // ladrilho)
        n = porLadrilho.setdefault(chave, [0, 0])
        n[1] += 1
        if 0 <= tx < tela.w and 0 <= ty < tela.h:
            a = tela.pixel(tx, ty)
            if max(abs(a[0] - p[0]), abs(a[1] - p[1]), abs(a[2] - p[2])) <= limite:
                continue
        ruins += 1
        n[0] += 1
    # A tile mostly masked (confetti flying over it) says too little to judge alone.
    pior = max((r / t for r, t in porLadrilho.values() if t >= 32 // salto), default=0)
    return ruins / max(total, 1), pior


def localizar(tela, esperada, xs, ys):
    """The best placement of the scene among the candidate corners: (x, y, share, worst tile)."""
    melhor = None
    for y in ys:
        for x in xs:
            d = diferenca(tela, esperada, x, y, salto=16)[0]
            if melhor is None or d < melhor[2]:
                melhor = (x, y, d)
    x, y, _ = melhor
    return (x, y) + diferenca(tela, esperada, x, y)
