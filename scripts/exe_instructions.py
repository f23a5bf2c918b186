"""Whether plasma.exe runs on a processor with SSE2 and nothing newer, for check_windows_exe.py.

The effect's smoothing pass has forms compiled for AVX2 and AVX-512BW, which only a processor
with them may run: every instruction newer than SSE2 must lie in those two objects, and the only
jumps or calls into them must come from DiffuseField's choice of form (pass_choice), which takes
them only where the processor reports the features. Where each object's code lies is read from
the linker's map of the executable, the instructions from objdump's disassembly.
"""
import re
import subprocess

WIDE_OBJECTS = ("diffuse_field_lanes32.cpp.obj", "diffuse_field_lanes64.cpp.obj")
CHOICE_OBJECT = "pass_choice.cpp.obj"

# Instructions of SSE3 and later, and of the bit-manipulation and count sets, that have no VEX
# form (those with one are caught by their v prefix or their registers).
NEWER_THAN_SSE2 = re.compile(
    r"^(addsubp[sd]|h(add|sub)p[sd]|lddqu|movddup|movs[hl]dup|fisttp\w*|monitor|mwait"
    r"|pabs[bwd]|palignr|ph(add|sub)(w|d|sw)|pmaddubsw|pmulhrsw|pshufb|psign[bwd]"
    r"|blendv?p[sd]|dpp[sd]|extractps|insertps|movntdqa|mpsadbw|packusdw|pblend(vb|w)"
    r"|pcmpeqq|pextr[bdq]|phminposuw|pinsr[bdq]|pmax(sb|sd|ud|uw)|pmin(sb|sd|ud|uw)"
    r"|pmov[sz]x\w*|pmuldq|pmulld|ptest|round[ps][sd]|crc32\w*|pcmp[ei]str[im]|pcmpgtq"
    r"|popcnt|lzcnt|tzcnt|andn|bextr|bls(i|msk|r)|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx"
    r"|movbe|adcx|adox)$")


def object_ranges(map_path):
    """(start, end, object file name) of every code section the map lists; an archive's member
    by its own name."""
    ranges = []
    with open(map_path) as lines:
        for line in lines:
            found = re.match(r"^ \.text\S*\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)", line)
            if found:
                start = int(found.group(1), 16)
                name = re.sub(r"^.*\((.*)\)$", r"\1", found.group(3)).rsplit("/", 1)[-1]
                ranges.append((start, start + int(found.group(2), 16), name))
    return ranges


def newer_than_sse2(mnemonic, operands):
    """Whether an instruction needs more than SSE2: VEX or EVEX (AVX on), or a newer set."""
    return (mnemonic.startswith("v") and mnemonic not in ("verr", "verw")) \
        or re.search(r"%[yz]mm|%k[0-7]", operands) is not None \
        or re.match(r"k(add|and|mov|not|or|shift|test|unpck|x)", mnemonic) is not None \
        or NEWER_THAN_SSE2.match(mnemonic) is not None


def instruction_checks(exe, map_path):
    """(what, passed, what was found instead) of each check, for EXE and its linker map."""
    ranges = object_ranges(map_path)

    def owner(address):
        for start, end, name in ranges:
            if start <= address < end:
                return name
        return "?"

    listing = subprocess.run(["i686-w64-mingw32-objdump", "-d", "--no-show-raw-insn", exe],
                             check=True, capture_output=True, text=True).stdout
    newer = {}
    entries = set()
    for line in listing.splitlines():
        found = re.match(r"^\s+([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if not found:
            continue
        address, mnemonic, operands = int(found.group(1), 16), found.group(2), found.group(3)
        where = owner(address)
        if newer_than_sse2(mnemonic, operands):
            newer[where] = newer.get(where, 0) + 1
        target = re.match(r"(?:0x)?([0-9a-f]+)\b", operands)
        if (mnemonic == "call" or mnemonic.startswith("j")) and target:
            into = owner(int(target.group(1), 16))
            if into in WIDE_OBJECTS and into != where:
                entries.add(where)
    outside = {name: count for name, count in newer.items() if name not in WIDE_OBJECTS}
    inside = {name: count for name, count in newer.items() if name in WIDE_OBJECTS}
    counts = ", ".join("%s %d" % item for item in sorted(inside.items()))
    return [
        ("the map places the effect's AVX2 and AVX-512BW objects",
         all(any(name == wide for _, _, name in ranges) for wide in WIDE_OBJECTS), WIDE_OBJECTS),
        ("instructions newer than SSE2 in both (%s)" % counts, len(inside) == len(WIDE_OBJECTS),
         inside),
        ("no instruction newer than SSE2 anywhere else", not outside, outside),
        ("both entered only from the pass's choice (%s)" % CHOICE_OBJECT,
         entries == {CHOICE_OBJECT}, sorted(entries)),
    ]
