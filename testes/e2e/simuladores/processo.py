"""The program's processes as Linux sees them, for measurements from outside: a Wine process is a
Linux process whose environment names the prefix and whose command line names the executable."""
import pathlib


def programa(prefixo):
    """The pids of the program's processes in this prefix (never another prefix's): those whose
    executable is a tocaviso*.exe, wherever it was started from."""
    return prefixo.pidsDasCopias()


def _status(pid, campo):
    for linha in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if linha.startswith(campo + ":"):
            return int(linha.split()[1])
    raise KeyError(campo)


def memoriaKiB(pid):
    """Resident memory (VmRSS) in KiB."""
    return _status(pid, "VmRSS")


def threads(pid):
    return len(list(pathlib.Path(f"/proc/{pid}/task").iterdir()))


def descritores(pid):
    return len(list(pathlib.Path(f"/proc/{pid}/fd").iterdir()))


def conexoesTcp(pid, porta):
    """The process's TCP sockets connected to 127.0.0.1:porta (any state but LISTEN)."""
    inodes = set()
    for fd in pathlib.Path(f"/proc/{pid}/fd").iterdir():
        try:
            alvo = str(fd.readlink())
        except OSError:
            continue
        if alvo.startswith("socket:["):
            inodes.add(alvo[8:-1])
    remoto = f"0100007F:{porta:04X}"
    n = 0
    for linha in pathlib.Path(f"/proc/{pid}/net/tcp").read_text().splitlines()[1:]:
        campos = linha.split()
        if campos[2] == remoto and campos[9] in inodes:
            n += 1
    return n


def vivo(pid):
    """Whether the process runs (a child of this test that ended stays as a zombie until reaped)."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            return f.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except OSError:
        return False
