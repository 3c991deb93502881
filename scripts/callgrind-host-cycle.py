#!/usr/bin/env python3
"""Reads callgrind output files of bench/vaxo_host_cycle_count and prints the host cycle's cost
per frame. Used by scripts/count-host-cycle.sh.

    callgrind-host-cycle.py FRAMES_LOW FRAMES_HIGH EXPORT=LOW.out,HIGH.out ...

Each pair of files comes from two runs that collected one export only (--toggle-collect), for
FRAMES_LOW and FRAMES_HIGH frames. Every figure is (HIGH - LOW) / (FRAMES_HIGH - FRAMES_LOW), so
that first-call costs (lazy symbol binding, first allocations) cancel.

What is counted, from the files' call records (cob=/cfn=/calls= and the inclusive cost after
them) and self costs:
- the copy: the calls of memcpy/memmove made by a pixel transformation's transform();
- the frame-grabber library: calls from outside librvlib5 into it, inclusive;
- the adapter's own code: everything else the export ran, of which the part whose self cost is
  in the adapter library itself, the rest being the system libraries the adapter called;
- lock acquisitions: calls of the pthread lock and wait functions below, charged to the caller's
  library. Calls made inside libstdc++ or libc (e.g. std::atomic_load of a shared_ptr, which
  locks a mutex of libstdc++'s pool in _Sp_locker, or condition_variable::wait) are charged to
  whoever called that libstdc++/libc function, per call. The buffer lock takes a free mutex
  with an inlined atomic operation and calls nothing: each of its holds is counted as the
  construction of the BufferAccess that takes it.
- atomic read-modify-writes: executions of `lock`-prefixed instructions and of `xchg` with a
  memory operand (locked without the prefix). The files hold each instruction's address
  (--dump-instr=yes), and objdump tells which instructions at those addresses are atomic; they
  are counted where they ran: in the adapter library, in librvlib5, or in the system libraries
  (libstdc++, libc), which both call.
"""

import re
import subprocess
import sys
from collections import defaultdict
from functools import lru_cache

ADAPTER = "libVaxoOrvexAdapter.so"
GRABBER = "librvlib5.so"
SYSTEM = "system libraries"

LOCK = re.compile(
    r"^_*pthread_(mutex_(lock|trylock|timedlock|clocklock)|"
    r"cond_(wait|timedwait|clockwait)|"
    r"rwlock_(rdlock|wrlock|tryrdlock|trywrlock|timedrdlock|timedwrlock|clockrdlock|clockwrlock))"
    r"(@.*)?$"
    r"|^BufferAccess::BufferAccess\(")
WAKE = re.compile(r"^_*pthread_cond_(signal|broadcast)(@.*)?$")
COPY_CALLEE = re.compile(r"(memcpy|memmove)")
COPY_CALLER = re.compile(r"Transformation::(transform|copy)\(|PlanarConversion")

NAME = re.compile(r"^(ob|cob|fl|fi|fe|cfi|cfl|fn|cfn)=(?:\((\d+)\))?(?: ?(.*))?$")
SPACE = {"ob": "ob", "cob": "ob", "fl": "fl", "fi": "fl", "fe": "fl", "cfi": "fl", "cfl": "fl",
         "fn": "fn", "cfn": "fn"}


INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\s+(.*)$")


@lru_cache(maxsize=None)
def atomic_addresses(obj):
    """The addresses of an object's atomic read-modify-write instructions, from objdump."""
    try:
        listing = subprocess.run(["objdump", "-d", "--no-show-raw-insn", obj], check=True,
                                 capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return frozenset()
    found = set()
    for line in listing.splitlines():
        match = INSTRUCTION.match(line)
        if not match:
            continue
        text = match.group(2)
        if text.startswith("lock ") or re.match(r"xchg\s+\S*\(|xchg\s+\S+,\S*\(", text):
            found.add(int(match.group(1), 16))
    return frozenset(found)


def position(field, last):
    """An instruction address of a cost line: absolute, relative to the last one, or the same."""
    if field == "*":
        return last
    if field[0] in "+-":
        return last + int(field)
    return int(field, 0)


class Profile:
    """Self costs per (object, function) and call records of one callgrind output file."""

    def __init__(self, path):
        self.summary = 0
        self.self_cost = defaultdict(int)
        # (caller object, caller function, callee object, callee function) -> [calls, inclusive]
        self.calls = defaultdict(lambda: [0, 0])
        # (object, function, instruction address) -> self cost, when the file has addresses
        self.instructions = defaultdict(int)
        positions = 1
        addresses = False
        last = 0
        names = {"ob": {}, "fl": {}, "fn": {}}
        ob = fn = None
        cob = cfn = None
        pending = None  # call count of a calls= line whose cost line comes next
        with open(path, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                line = line.rstrip("\n")
                if not line or line.startswith("#"):
                    continue
                head = line[0]
                if head.isdigit() or head in "+-*":
                    fields = line.split()
                    cost = int(fields[positions]) if len(fields) > positions else 0
                    if addresses:
                        last = position(fields[0], last)
                    if pending is not None:
                        record = self.calls[(ob, fn, cob if cob is not None else ob, cfn)]
                        record[0] += pending
                        record[1] += cost
                        pending = None
                        cob = cfn = None
                    else:
                        self.self_cost[(ob, fn)] += cost
                        if addresses:
                            self.instructions[(ob, fn, last)] += cost
                    continue
                if line.startswith("positions:"):
                    kinds = line.split()[1:]
                    positions = len(kinds)
                    addresses = kinds[0] == "instr"
                    continue
                if line.startswith("calls="):
                    pending = int(line[6:].split()[0])
                    continue
                if line.startswith(("summary:", "totals:")):
                    # With instrumentation switched on late, "summary:" says 0: "totals:" counts.
                    self.summary = max(self.summary, int(line.split()[1]))
                    continue
                match = NAME.match(line)
                if not match:
                    continue
                key, number, text = match.groups()
                table = names[SPACE[key]]
                if number is not None and text:
                    table[number] = text
                value = table.get(number, text) if number is not None else text
                if key == "ob":
                    ob = value
                elif key == "fn":
                    fn = value
                elif key == "cob":
                    cob = value
                elif key == "cfn":
                    cfn = value

    @staticmethod
    def library(obj):
        return obj.rsplit("/", 1)[-1] if obj else "?"

    def figures(self):
        """The counted figures of this run, by name."""
        lib = self.library
        copy = grabber = 0
        for (ob, fn, cob, cfn), (count, inclusive) in self.calls.items():
            if COPY_CALLEE.search(cfn or "") and COPY_CALLER.search(fn or ""):
                copy += inclusive
            if lib(cob) == GRABBER and lib(ob) != GRABBER:
                grabber += inclusive
        adapter_self = sum(c for (ob, _), c in self.self_cost.items() if lib(ob) == ADAPTER)
        # The calling program's few instructions around the call are not the export's.
        caller_self = sum(c for (ob, _), c in self.self_cost.items()
                          if lib(ob).startswith("vaxo_host_cycle"))
        own = self.summary - caller_self - copy - grabber
        result = {
            "total": self.summary,
            "copy": copy,
            "grabber": grabber,
            "own": own,
            "own_adapter_so": adapter_self,
            "own_system": own - adapter_self,
        }

        # Atomic read-modify-writes executed, by the library they ran in and their function.
        for side in (ADAPTER, GRABBER, SYSTEM):
            result[f"atomics_{side}"] = defaultdict(float)
        for (ob, fn, address), count in self.instructions.items():
            if count and ob and address in atomic_addresses(ob):
                side = lib(ob) if lib(ob) in (ADAPTER, GRABBER) else SYSTEM
                if side == SYSTEM and lib(ob).startswith("vaxo_host_cycle"):
                    continue
                result[f"atomics_{side}"][short(fn)] += count

        # Lock acquisitions per call of each system-library function, through its own calls.
        calls_to = defaultdict(int)
        made_by = defaultdict(list)  # (object, function) -> [(callee object, function, calls)]
        for (ob, fn, cob, cfn), (count, _) in self.calls.items():
            calls_to[(cob, cfn)] += count
            made_by[(ob, fn)].append((cob, cfn, count))

        def system(obj):
            name = lib(obj)
            return name not in (ADAPTER, GRABBER) and not name.startswith("vaxo_host_cycle")

        def per_call(key, pattern, seen):
            """Lock (or wake) calls made per call of a system function, by what it called."""
            if key in seen or calls_to.get(key, 0) == 0:
                return {}
            seen = seen | {key}
            found = defaultdict(float)
            for cob, cfn, count in made_by.get(key, []):
                for path, n in reached(cob, cfn, count, pattern, seen).items():
                    found[path] += n / calls_to[key]
            return found

        def reached(cob, cfn, count, pattern, seen):
            plain = re.sub(r"@.*$", "", cfn or "?")
            if pattern.match(cfn or ""):
                return {plain: float(count)}
            if not system(cob):
                return {}
            return {f"{path} via {short(cfn)}" if " via " not in path else path: n * count
                    for path, n in per_call((cob, cfn), pattern, seen).items()}

        for kind, pattern in (("locks", LOCK), ("wakes", WAKE)):
            for side in (ADAPTER, GRABBER):
                paths = defaultdict(float)
                callers = defaultdict(float)
                for (ob, fn), made in list(made_by.items()):
                    if lib(ob) != side:
                        continue
                    for cob, cfn, count in made:
                        for path, n in reached(cob, cfn, count, pattern, frozenset()).items():
                            paths[path] += n
                            callers[f"{short(fn)} -> {path}"] += n
                result[f"{kind}_{side}"] = dict(paths)
                result[f"{kind}_by_caller_{side}"] = dict(callers)
        return result


def short(function):
    """A function's name without its parameter list."""
    name = re.sub(r"@.*$", "", function or "?")
    depth = 0
    for index, char in enumerate(name):
        if char == "(":
            if depth == 0 and index > 0:
                return name[:index]
            depth += 1
    return name


def difference(low, high, frames):
    out = {}
    for key, value in high.items():
        if isinstance(value, dict):
            paths = set(value) | set(low.get(key, {}))
            out[key] = {p: (value.get(p, 0) - low.get(key, {}).get(p, 0)) / frames for p in paths}
        else:
            out[key] = (value - low[key]) / frames
    return out


def main(argv):
    low_frames, high_frames = int(argv[1]), int(argv[2])
    frames = high_frames - low_frames
    exports = []
    for argument in argv[3:]:
        name, files = argument.split("=", 1)
        low_file, high_file = files.split(",")
        exports.append((name, difference(Profile(low_file).figures(),
                                         Profile(high_file).figures(), frames)))

    def total(key):
        return sum(figures[key] for _, figures in exports)

    def locks(figures, key):
        return sum(figures[key].values())

    print(f"Per frame, difference of {high_frames} and {low_frames} frames / {frames}"
          " (instructions: callgrind Ir)")
    header = ("export", "beyond copy", "adapter", "in .so", "in system",
              "rvlib5", "copy", "locks A", "locks R")
    print("  %-19s %11s %9s %8s %9s %8s %9s %8s %8s" % header)
    rows = exports + [("all three", {k: (total(k) if not isinstance(v, dict) else
                                          {p: sum(f[k].get(p, 0) for _, f in exports)
                                           for p in set().union(*(f[k] for _, f in exports))})
                                     for k, v in exports[0][1].items()})]
    for name, f in rows:
        print("  %-19s %11.0f %9.0f %8.0f %9.0f %8.0f %9.0f %8.2f %8.2f" % (
            name, f["own"] + f["grabber"], f["own"], f["own_adapter_so"], f["own_system"],
            f["grabber"], f["copy"], locks(f, "locks_" + ADAPTER), locks(f, "locks_" + GRABBER)))
    print("  (beyond copy = adapter + rvlib5; adapter = the export's instructions outside the copy"
          "\n   and outside librvlib5, of which 'in .so' ran in libVaxoOrvexAdapter.so and 'in"
          "\n   system' in the libstdc++/libc functions it called; locks A / R = lock acquisitions"
          "\n   made from the adapter library / from librvlib5)")
    all_three = rows[-1][1]
    sides = ((ADAPTER, "the adapter library"), (GRABBER, "librvlib5"), (SYSTEM, SYSTEM))
    if any(all_three[f"atomics_{side}"] for side, _ in sides):
        print("atomic read-modify-writes per frame, by where they ran: " + ", ".join(
            f"{label} {sum(all_three[f'atomics_{side}'].values()):.2f}" for side, label in sides))
        for side, label in sides:
            paths = {p: n for p, n in all_three[f"atomics_{side}"].items() if abs(n) > 0.004}
            for path, n in sorted(paths.items(), key=lambda item: (-item[1], item[0])):
                per_export = ", ".join(
                    f"{name} {figures[f'atomics_{side}'].get(path, 0):.2f}"
                    for name, figures in exports
                    if abs(figures[f"atomics_{side}"].get(path, 0)) > 0.004)
                print(f"  {n:6.2f}  {label}: {path}  ({per_export})")
    for side, label in ((ADAPTER, "adapter"), (GRABBER, "rvlib5")):
        for kind, what in (("locks", "lock acquisitions"), ("wakes", "condition signals")):
            paths = {p: n for p, n in all_three[f"{kind}_{side}"].items() if abs(n) > 0.004}
            print(f"{what} per frame from {label}: {sum(paths.values()):.2f}")
            for path, n in sorted(paths.items(), key=lambda item: (-item[1], item[0])):
                per_export = ", ".join(
                    f"{name} {figures[f'{kind}_{side}'].get(path, 0):.2f}"
                    for name, figures in exports if abs(figures[f"{kind}_{side}"].get(path, 0)) > 0.004)
                print(f"  {n:6.2f}  {path}  ({per_export})")
            if kind == "locks":
                callers = {p: n for p, n in all_three[f"locks_by_caller_{side}"].items()
                           if abs(n) > 0.004}
                for path, n in sorted(callers.items(), key=lambda item: (-item[1], item[0])):
                    print(f"          {n:6.2f}  from {path}")


if __name__ == "__main__":
    main(sys.argv)
