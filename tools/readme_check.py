#!/usr/bin/env python3
"""Keeps README.md true to the program.

    python3 tools/readme_check.py [root]          check; one line per fault, status 1 on any
    python3 tools/readme_check.py --write [root]  rewrite the generated parts from the key table

The check: every `tools/dev.sh <command>` the README names is a command of tools/dev.sh; every
command-line option it names (+option, --option, -h) is one the server reads
(server/app/c_server_command_line.cpp) or, in a section about the client, one the client reads
(string literals of client/, once the client is in the tree); every configuration key it names in
backticks is a key or list of "server_config.xml" (settings/c_server_config.cpp), every key is in
its table, and the parts between the markers (the README's keys, docs/server.md's switches) are
the ones --write makes from the key table. Reads
sources only: nothing needs to be built.
"""

import re
import sys
from pathlib import Path

BEGIN = "<!-- written by tools/readme_check.py --write from settings/c_server_config.cpp -->"
END = "<!-- end of the written part -->"
CONFIG_SOURCE = "settings/c_server_config.cpp"
SERVER_OPTIONS_SOURCE = "server/app/c_server_command_line.cpp"
DEV_SCRIPT = "tools/dev.sh"
CLIENT_FOLDER = "client"
ROOT_ELEMENT = "server_data"


# ---- the key table of settings/c_server_config.cpp ----------------------------------------------

TOKEN = re.compile(r'\s*(?:("(?:[^"\\]|\\.)*")|([A-Za-z_][\w:]*)|(-?[\d.]+f?)|(&)|([(),{}]))', re.S)


def tokens(text):
    at = 0
    while at < len(text):
        match = TOKEN.match(text, at)
        if not match:
            if text[at:].strip() == "":
                return
            raise ValueError(f"cannot read the key table near: {text[at:at + 40]!r}")
        at = match.end()
        string, name, number, amp, punct = match.groups()
        if string is not None:
            yield ("string", bytes(string[1:-1], "utf-8").decode("unicode_escape"))
        elif name is not None:
            yield ("name", name)
        elif number is not None:
            yield ("number", number)
        elif amp is not None:
            yield ("amp", amp)
        elif punct is not None:
            yield ("punct", punct)


class Parser:
    """Reads `call(arg, ...)` expressions: names, strings (adjacent ones joined), numbers, &member."""

    def __init__(self, text):
        self.items = list(tokens(text))
        self.at = 0

    def peek(self):
        return self.items[self.at] if self.at < len(self.items) else ("end", "")

    def take(self, kind=None, value=None):
        item = self.peek()
        if (kind and item[0] != kind) or (value and item[1] != value):
            raise ValueError(f"the key table: expected {value or kind}, found {item[1]!r}")
        self.at += 1
        return item

    def expression(self):
        kind, value = self.take()
        if kind == "string":
            while self.peek()[0] == "string":
                value += self.take()[1]
            return ("string", value)
        if kind == "amp":
            return ("member", self.take("name")[1])
        if kind == "number":
            return ("number", value)
        if kind == "name":
            if self.peek() == ("punct", "("):
                self.take("punct", "(")
                arguments = []
                while self.peek() != ("punct", ")"):
                    arguments.append(self.expression())
                    if self.peek() == ("punct", ","):
                        self.take()
                self.take("punct", ")")
                return ("call", value, arguments)
            return ("name", value)
        raise ValueError(f"the key table: unexpected {value!r}")


def number_text(value):
    text = value.rstrip("f")
    return text[:-2] if text.endswith(".0") else text


def read_key(expression, flags):
    kind, function, arguments = expression
    if function in ("key", "clamped"):
        name = arguments[0][1]
        default = arguments[2]
        key = {"name": name, "flags": flags, "what": arguments[-1][1], "clamp": None}
        if default[0] == "call" and default[1] == "u32":
            key["type"], key["default"] = "number", number_text(default[2][0][1])
        elif default[0] == "number":
            key["type"], key["default"] = "number", number_text(default[1])
        elif default[0] == "name" and default[1] in ("true", "false"):
            key["type"], key["default"] = "switch", default[1]
        elif default[0] == "string":
            key["type"], key["default"] = "text", default[1]
        else:
            raise ValueError(f"the key table: the default of {name} cannot be read")
        if function == "clamped":
            key["clamp"] = (arguments[3][1].split("::")[-1], number_text(arguments[4][1]),
                            number_text(arguments[5][1]))
        return key
    if function == "written_when":
        return read_key(arguments[1], flags | {arguments[0][1].split("::")[-1]})
    return read_key(arguments[0], flags | {function})


def config_keys(root):
    """The keys in table order, and the names of the lists."""
    text = (root / CONFIG_SOURCE).read_text()
    # Comments go first: they may hold anything.
    text = re.sub(r"//[^\n]*", "", text)
    table = re.search(r"const std::array keys\{(.*?)\n\};", text, re.S)
    lists = re.search(r"list_names\{(.*?)\};", text, re.S)
    if not table or not lists:
        raise ValueError(f"{CONFIG_SOURCE}: the key table or the list names are not found")
    parser = Parser(table.group(1))
    keys = []
    while parser.peek()[0] != "end":
        keys.append(read_key(parser.expression(), set()))
        if parser.peek() == ("punct", ","):
            parser.take()
    return keys, re.findall(r'"(\w+)"', lists.group(1))


# ---- the configuration section ------------------------------------------------------------------

def default_text(key):
    if "drawn" in key["flags"]:
        return "random"
    if key["type"] == "text":
        return f'"{key["default"]}"' if key["default"] else "empty"
    return key["default"]


def values_text(key):
    if key["clamp"] and key["clamp"][0] == "physics_timestep":
        return "0, 60, 120, 180"
    if key["clamp"]:
        return f"{key['clamp'][1]}-{key['clamp'][2]}"
    return "text" if key["type"] == "text" else "0-4294967295"


def wrapped(words, width=100):
    lines, line = [], ""
    for word in words:
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    return lines + ([line] if line else [])


def config_section(keys, lists):
    """The README's part: the table of the keys that are not switches, the switches by name."""
    rows = ["| key | default | values | what it does |", "|---|---|---|---|"]
    # Neighbouring keys of one family (the same first and last word, default and values) share a row.
    groups = []
    for key in keys:
        if key["type"] == "switch":
            continue
        words = key["name"].split("_")
        family = (words[0], words[-1], default_text(key), values_text(key))
        if groups and len(words) > 2 and groups[-1][0] == family:
            groups[-1][1].append(key)
        else:
            groups.append((family if len(words) > 2 else None, [key]))
    for _, members in groups:
        names = ", ".join(f"`{key['name']}`" for key in members)
        what = "; ".join(key["what"] for key in members)
        rows.append(f"| {names} | {default_text(members[0])} | {values_text(members[0])} | {what} |")
    words = "The switches, `true` or `false` (what each does: [docs/server.md](docs/server.md#switches)).".split()
    for state in ("true", "false"):
        named = [f"`{k['name']}`" for k in keys if k["type"] == "switch" and k["default"] == state]
        words += f"{'On' if state == 'true' else 'Off'} by default: {', '.join(named)}.".split(" ")
    words += ("Lists, child elements of one entry each: " + ", ".join(f"`{name}`" for name in lists) + ".").split()
    text = [""] + wrapped(words)
    return "\n".join(rows + text)


def switches_section(keys, lists):
    """The server page's part: every switch with its default and what it does."""
    rows = ["| switch | default | what it does |", "|---|---|---|"]
    for key in keys:
        if key["type"] == "switch":
            rows.append(f"| `{key['name']}` | {key['default']} | {key['what']} |")
    return "\n".join(rows)


# The generated parts: the file, and what is written between its markers.
GENERATED = (("README.md", config_section), ("docs/server.md", switches_section))


def replace_section(readme, section):
    start, end = readme.find(BEGIN), readme.find(END)
    if start < 0 or end < start:
        return None
    return readme[: start + len(BEGIN)] + "\n" + section + "\n" + readme[end:]


# ---- what the README names ----------------------------------------------------------------------

def dev_commands(root):
    text = (root / DEV_SCRIPT).read_text()
    block = text[text.find('case "${1:-test}" in'):]
    commands = set()
    for arms in re.findall(r"^  ([a-z|]+)\)$", block, re.M):
        commands.update(arms.split("|"))
    return commands


def whole_literals(path):
    """Every option-like string literal of the file: "+name", "--name" or "-x"."""
    return set(re.findall(r'"(\+[a-z_]+|--[a-z][a-z-]*|-[a-z])"', path.read_text()))


def client_options(root):
    folder = root / CLIENT_FOLDER
    if not folder.is_dir():
        return None
    found = set()
    for path in folder.rglob("*.cpp"):
        if "tests" not in path.parts:
            found |= whole_literals(path)
    return found


def program_names(root):
    """The executables the CMake files make (a program's name is no configuration key)."""
    names = set()
    folders = [p for p in root.iterdir() if p.is_dir() and p.name != "build" and not p.name.startswith(".")]
    for folder in folders:
        for path in folder.rglob("CMakeLists.txt"):
            names.update(re.findall(r"add_executable\((\w+)", path.read_text()))
    return names


def sections(readme):
    """(heading, text) for the text before the first heading and each "## " section."""
    parts = re.split(r"^(## .*)$", readme, flags=re.M)
    result = [("", parts[0])]
    for i in range(1, len(parts), 2):
        result.append((parts[i], parts[i + 1]))
    return result


OPTION = re.compile(r"(?<![\w/.+-])(\+[a-z_]+|--[a-z][a-z-]*|-h)(?![\w-])")
DEV_COMMAND = re.compile(r"tools/dev\.sh(?: ([a-z]+))?")
CODE = re.compile(r"`([^`\n]+)`")
KEY_LIKE = re.compile(r"^[a-z][a-z0-9]*(?:_[a-z0-9]+)+$")


def check(root):
    faults = []
    readme_path = root / "README.md"
    readme = readme_path.read_text()
    keys, lists = config_keys(root)
    key_names = {key["name"] for key in keys}

    for name, make in GENERATED:
        text = readme if name == "README.md" else (root / name).read_text()
        updated = replace_section(text, make(keys, lists))
        if updated is None:
            faults.append(f"{name}: the markers of the generated part are missing ({BEGIN} ... {END})")
        elif updated != text:
            faults.append(f"{name}: the generated part differs from {CONFIG_SOURCE}; "
                          "run: python3 tools/readme_check.py --write")
    table = readme[readme.find(BEGIN): readme.find(END)] if BEGIN in readme else ""
    for name in sorted(key_names):
        if f"`{name}`" not in table:
            faults.append(f"README.md: the configuration key {name} is not in its table")

    # Names in backticks that are no keys but may stand in the README: the programs and the root
    # element of "server_config.xml".
    other_names = program_names(root) | {ROOT_ELEMENT}
    commands = dev_commands(root)
    server = whole_literals(root / SERVER_OPTIONS_SOURCE)
    client = client_options(root)
    skipped_client = set()
    for number, line in enumerate(readme.splitlines(), 1):
        for command in DEV_COMMAND.findall(line):
            if command and command not in commands:
                faults.append(f"README.md line {number}: tools/dev.sh has no command {command!r}")
        for code in CODE.findall(line):
            if KEY_LIKE.match(code) and code not in key_names and code not in lists and code not in other_names:
                faults.append(f"README.md line {number}: `{code}` is no configuration key")
    for heading, text in sections(readme):
        about_client = "client" in heading.lower()
        first_line = readme[: readme.find(text)].count("\n") + 1 if heading else 1
        for offset, line in enumerate(text.splitlines()):
            if line in (BEGIN, END):
                continue
            for option in OPTION.findall(line):
                if about_client and client is None:
                    skipped_client.add(option)
                    continue
                known = (client or set()) if about_client else server
                if option not in known:
                    program = "the client" if about_client else "the server"
                    faults.append(f"README.md line {first_line + offset}: {program} has no option {option}")
    if skipped_client:
        print(f"readme_check: the client is not in the tree yet; its options are not checked: "
              f"{' '.join(sorted(skipped_client))}")
    return faults


def main(arguments):
    write = "--write" in arguments
    rest = [a for a in arguments if a != "--write"]
    root = Path(rest[0]) if rest else Path(__file__).resolve().parent.parent
    try:
        if write:
            keys, lists = config_keys(root)
            for name, make in GENERATED:
                path = root / name
                updated = replace_section(path.read_text(), make(keys, lists))
                if updated is None:
                    print(f"{name}: the markers of the generated part are missing ({BEGIN} ... {END})")
                    return 1
                path.write_text(updated)
            return 0
        faults = check(root)
    except (OSError, ValueError) as error:
        print(f"readme_check: {error}")
        return 1
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
