"""The version an executable's version resource carries, rewritten in a copy: how the tests make an
older or a newer build of the same program."""
import struct

ASSINATURA = struct.pack("<I", 0xFEEF04BD)


def versionar(caminho, maior, menor, revisao, compilacao=0):
    """Rewrites the file and product versions of VS_FIXEDFILEINFO in the file at `caminho`."""
    dados = bytearray(caminho.read_bytes())
    # The signature followed by the structure's version 1.0: the same four bytes may also stand in
    # the code, as the constant the program looks for.
    i = dados.find(ASSINATURA + struct.pack("<I", 0x00010000))
    assert i >= 0, "sem recurso de versão"
    ms = (maior << 16) | menor
    ls = (revisao << 16) | compilacao
    # signature, struct version, then FileVersionMS/LS and ProductVersionMS/LS
    struct.pack_into("<IIII", dados, i + 8, ms, ls, ms, ls)
    caminho.write_bytes(bytes(dados))
    return caminho
