#!/usr/bin/env python3
"""One naming convention for the game's C++ identifiers, checked and applied mechanically.

    tools/dev/rename_identifiers.py --check     list every identifier that breaks the convention
    tools/dev/rename_identifiers.py --report    the renames --apply would make, and what blocks them
    tools/dev/rename_identifiers.py --apply     rewrite the sources

The convention is written down in the README ("Code style"). Declarations are found by
universal-ctags in the C++ sources of engine/ render/ game/ app/ tools/ bench/ tests/ cmake/; the
rewrite changes identifier tokens (and identifiers named in comments), never string or character
literals, #include lines or the JavaScript inside EM_ASM/EM_JS. A name declared in several places
with different new names is resolved by scope (the function, the class, the qualifier before it);
a rename that would meet another name in its scope, or that cannot be resolved, is refused and
reported: it needs an entry in RENAMES below. --apply rewrites nothing while anything is refused.

On a newer tree (after other branches are merged), run it again the same way:
  1. build the tree natively with Ninja (./test does): --apply reads the system headers it includes;
  2. --report, and read the renames of types, functions and enumerators: a name the game's design
     fixes goes into KEEP; every REFUSED line gets a RENAMES row (or a KEEP entry);
  3. --apply; build (the warnings, with -Wshadow too, as before), ctest (naming_convention passes),
     the web build, and compare --dump-state files of seeded autoplay runs with the tree before.
ctags does not see every declaration (the second name of `constexpr T a = f(), b = g();`, names
bound by structured bindings or lambda captures): those keep their names and are not checked.
"""
import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SOURCE_DIRS = ["engine", "render", "game", "app", "tools", "bench", "tests", "cmake"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl", ".cpp.in", ".h.in")
# The script's own test tree breaks the convention on purpose.
EXCLUDED = ("tests/naming/",)

# Names the rules would change but that stay: the type and operation names the game's design
# fixes, upper-case words and all, and axis letters.
KEEP = {
    # types and operations of the game's design
    "ABTestingManager", "ATMScript", "FSMManager", "UIManager", "RVButton", "FSATMConfig",
    "MRECInactivityAdsConfig", "RVMultiplierData", "DecreaseAgeRV", "WOFTweenAge",
    "ToggleHideUI", "shakeTheCamera", "SetProgressBarVisibilty", "VibrateMainfest", "SingletonMB",
    "InitializeABTest", "CheckPortalPairID", "GetEncryptedPlayerID", "SetSpeedStreaksROT",
    "EnterATM", "ExitATM", "StartATM", "StopATM", "DestroyATM", "LOLPickup", "ShowGDPRBanner",
    "ShowGDPRSettings", "ShowRV", "UIProgressBar", "UILevelsProgress", "RVButtonStatusEnum",
    "RVError", "RVLoading", "RVShowing", "GetFirstLockedItemID", "OnWatchRVButtonClicked",
    "RVMultiplierButton", "UIScale", "UIScaleWave", "UIMoveWave", "UISlideToMove", "EnableableGO",
    "GetRVButtonColor", "SetRVButtonColor", "OnRVCompleted", "ABTestingTest",
    # enumerations the design writes in upper case: phases, upgrades, shop button states
    "MAIN_MENU", "GAME", "SUCCESS", "FAILURE", "SHOP", "GRADUAL_UNLOCK",
    "TIME", "MULTIPLIER", "STAIRS", "DEATHAGE", "LOCKED", "UNLOCKED", "SELECTED",
    # coordinates and planes, not abbreviations
    "ZY", "FrustumReachXZ", "texST",
}

# Declarations whose new name is not the mechanical one: compound words the rules cannot split,
# typos, words of another engine, and names that would meet another name in their scope. The key
# is the old name, or "Scope::old" for the declarations in one scope (the last part of the class,
# namespace or function ctags puts them in: "Append::P" is the local P of MeshBuilder::Append).
RENAMES = {
    # single letters of a formula whose lower-case letters are taken in the same function
    "Append::P": "positions", "Append::N": "normals", "Append::UV": "uvs", "Append::C": "colors",
    "Append::I": "indices", "Faceted::P": "positions", "Faceted::C": "colors", "Faceted::I": "indices",
    "Upload::P": "positions", "Upload::N": "normals", "Upload::T": "uvs", "Upload::C": "colors",
    # beside a member of the same name
    "_onCompleteScreen": "onClosed",
    # the renderer's private implementation
    "Renderer::m": "m_impl",
    # single letters whose lower-case form reads as a one
    "BuildUI::L": "layout", "Locate::L": "len", "Refresh::L": "level",
    # compound words run together
    "sound_cashpickup": "soundCashPickup", "sound_confettiflag": "soundConfettiFlag",
    "sound_healthpickup": "soundHealthPickup", "sound_healthpickupglass": "soundHealthPickupGlass",
    "sound_morpholder": "soundMorphOlder", "sound_morphyounger": "soundMorphYounger",
    "sound_poolsplash": "soundPoolSplash", "sound_deathskull": "soundDeathSkull",
    "sound_heavengate": "soundHeavenGate", "sound_babypickup": "soundBabyPickup",
    "sound_atmbeeps": "soundAtmBeeps", "sound_coffinlid": "soundCoffinLid",
    "sound_coffindirt": "soundCoffinDirt", "sound_buttonphysical": "soundButtonPhysical",
    "sound_jumppad": "soundJumpPad", "sound_flygate": "soundFlyGate",
    "sound_verticaldestroy": "soundVerticalDestroy", "m_PathswitcherL": "m_pathSwitcherL",
    "m_PathswitcherR": "m_pathSwitcherR", "m_Progressbar": "m_progressBar",
    "m_OGRVButtonColor": "m_ogRvButtonColor", "m_RVsMultiplierDatas": "m_rvMultiplierData",
    # typos
    "loadingImageAchor": "loadingImageAnchor", "Desciption": "description",
    "InactityScreenMrecDuration": "inactivityScreenMrecDuration", "m_LoseeItButton": "m_loseItButton",
    "m_HasAlreadySpinned": "m_hasAlreadySpun", "m_TriggerEXit": "m_triggerExit",
    "_substitudeNormalMap": "m_substituteNormalMap", "_substitudeTexture": "m_substituteTexture",
    "_backGround": "m_background",
    # abbreviations and another engine's words
    "m_BC": "m_boxCollider", "m_JO": "m_jumpObstacle", "m_MeshR": "m_meshRenderer",
    "EnableGOsRoutine": "EnableObjectsRoutine", "_EnableGOsRoutineInstance": "m_enableObjectsRoutine",
    "ArgumentOutOfRange": "OutOfRangeArgument", "CopyEditorValues": "CopyDesignerSettings",
    # an operation whose leading underscore and capital make a name reserved to the compiler
    "_OnRVCompleted": "OnRVCompleted",
}

# Phrases of another engine in comments, with the words this game uses.
COMMENT_PHRASES = [
    ("editor fields", "designer settings"),
    ("editor values", "designer settings"),
    ("editor-set", "designer-set"),
    ("the usual editor primitives", "the usual modelling primitives"),
    ("kept for the editor, not used", "kept as the designer set it, not used"),
    ("keeps the editor's group", "keeps the group its template made"),
    ("an unticked box in the editor would be", "a box a designer left unticked would be"),
    ("the game manager (its editor", "the game manager (its designer"),
    ("values in place before it wakes, as the engine's editor would have them)",
     "settings in place before it wakes, as a designed scene would have them)"),
    ("as an editor might", "as a designer might"),
]

# Protocol names the language or a library calls by spelling (coroutines, ranges, traits).
PROTOCOL_NAMES = {
    "promise_type", "await_ready", "await_suspend", "await_resume", "get_return_object",
    "initial_suspend", "final_suspend", "return_void", "return_value", "unhandled_exception",
    "yield_value", "begin", "end", "value_type", "type", "value", "iterator", "const_iterator",
    "size_type", "difference_type", "pointer", "reference", "is_transparent", "main",
    "LLVMFuzzerTestOneInput", "bit_cast", "_",
}

MACRO_CALLS_NOT_FUNCTIONS = {
    "TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P", "BENCHMARK",
    "BENCHMARK_MAIN", "EM_JS", "EM_ASM", "FORWARD", "AGESPRINT_SAVE_TYPE", "ROW",
}

# ---------------------------------------------------------------------------------------------
# Tokens


TOKEN_RE = re.compile(
    r"""
    (?P<nl>\n)
  | (?P<ws>[ \t\r\f\v]+|\\\n)
  | (?P<lcomment>//(?:[^\n\\]|\\.|\\\n)*)
  | (?P<bcomment>/\*.*?\*/)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]{0,16})\()
  | (?P<string>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*")
  | (?P<number>\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z_]|[0-9A-Za-z_.])*)
  | (?P<char>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*')
  | (?P<ident>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<punct>->\*?|::|\.\.\.|[^\sA-Za-z0-9_])
    """,
    re.VERBOSE | re.DOTALL,
)


class Token:
    __slots__ = ("kind", "text", "start", "line", "index", "opaque")

    def __init__(self, kind, text, start, line, index):
        self.kind, self.text, self.start, self.line, self.index = kind, text, start, line, index
        self.opaque = False


def tokenize(text):
    """The file's tokens with their line numbers; whitespace and newlines dropped."""
    tokens = []
    pos, line, n = 0, 1, len(text)
    at_line_start = True
    in_include = False
    while pos < n:
        m = TOKEN_RE.match(text, pos)
        if not m:
            raise ValueError("cannot read the text at line %d" % line)
        kind = m.lastgroup
        end = m.end()
        if kind == "delim":
            kind = "raw"
        if kind == "raw":
            close = text.find(")" + m.group("delim") + '"', end)
            end = len(text) if close < 0 else close + len(m.group("delim")) + 2
            kind = "string"
        value = text[pos:end]
        if kind == "nl":
            line += 1
            at_line_start = True
            in_include = False
        elif kind == "ws":
            line += value.count("\n")
        else:
            if kind == "punct" and value == "#" and at_line_start:
                rest = re.match(r"[ \t]*(include|import)\b", text[end:])
                in_include = bool(rest)
            if in_include and kind not in ("lcomment", "bcomment"):
                kind = "include"
            tokens.append(Token(kind, value, pos, line, len(tokens)))
            line += value.count("\n")
            at_line_start = False
        pos = end
    mark_javascript(tokens)
    return tokens


def mark_javascript(tokens):
    """The braces inside EM_ASM(...) and EM_JS(...) hold JavaScript: no rename touches them."""
    for i, t in enumerate(tokens):
        if t.kind != "ident" or not (t.text.startswith("EM_ASM") or t.text == "EM_JS" or t.text.endswith("_EM_ASM")):
            continue
        if i + 1 >= len(tokens) or tokens[i + 1].text != "(":
            continue
        depth, j = 0, i + 1
        brace_depth = 0
        while j < len(tokens):
            x = tokens[j].text
            if x == "(":
                depth += 1
            elif x == ")":
                depth -= 1
                if depth == 0:
                    break
            if x == "{":
                brace_depth += 1
            if brace_depth > 0:
                tokens[j].opaque = True
            if x == "}":
                brace_depth -= 1
            j += 1


def matching(tokens, i):
    """Index of the bracket closing the one at i, or the last token."""
    pairs = {"(": ")", "{": "}", "[": "]"}
    open_, close = tokens[i].text, pairs[tokens[i].text]
    depth = 0
    for j in range(i, len(tokens)):
        if tokens[j].kind != "punct":
            continue
        if tokens[j].text == open_:
            depth += 1
        elif tokens[j].text == close:
            depth -= 1
            if depth == 0:
                return j
    return len(tokens) - 1


def enclosing(tokens, i, opener):
    """Index of the innermost unclosed `opener` ('(' or '{') before token i, or -1."""
    close = {"(": ")", "{": "}"}[opener]
    depth = 0
    for j in range(i - 1, -1, -1):
        t = tokens[j]
        if t.kind != "punct":
            continue
        if t.text == close:
            depth += 1
        elif t.text == opener:
            if depth == 0:
                return j
            depth -= 1
    return -1


# ---------------------------------------------------------------------------------------------
# Names


def split_words(core):
    """'m_SelectedCharacterID' core 'SelectedCharacterID' → ['Selected', 'Character', 'ID']."""
    words = []
    for part in re.split(r"_+", core):
        if not part:
            continue
        found = re.findall(r"[A-Z]{2,}s(?![a-z])|[A-Z]+(?=[A-Z][a-z])|[A-Z]?[a-z]+|[A-Z]+|[0-9]+", part)
        if found:
            found[0] = ("_" if words and words[-1][-1].isdigit() and found[0][0].isdigit() else "") + found[0]
        words += found
    return words


def cap(word):
    """A word as it stands inside a camel-case name: acronyms as words ('ID' → 'Id')."""
    if word.startswith("_"):
        return "_" + cap(word[1:])
    if word.isdigit():
        return word
    if (word.isupper() or re.fullmatch(r"[A-Z]{2,}s", word)) and len(word) > 1:
        return word[0] + word[1:].lower()
    return word[0].upper() + word[1:]


def join_camel(words, upper_first):
    out = []
    for i, w in enumerate(words):
        prev = words[i - 1] if i else ""
        if i and prev[-1:].isdigit() and w.islower():
            out.append(w)  # "10k", "v2"
        elif i == 0 and not upper_first:
            acronym = w.isupper() or re.fullmatch(r"[A-Z]{2,}s", w)
            out.append(w.lower() if acronym else w[0].lower() + w[1:])
        else:
            out.append(cap(w))
    return "".join(out)


def upper_camel(name):
    return join_camel(split_words(name.lstrip("_")), True)


def lower_camel(name):
    # a trailing underscore keeps a word that is a keyword or taken in the scope (`if_`)
    tail = "_" if name.endswith("_") and name.strip("_") else ""
    return join_camel(split_words(name.lstrip("_")), False) + tail


def constant(name):
    core = name[1:] if re.match(r"k[A-Z0-9]", name) else strip_prefix(name, ["g_", "s_", "m_"])
    return "k" + upper_camel(core)


def snake(name):
    return "_".join(w.lower() for w in split_words(name.lstrip("_")))


def strip_prefix(name, prefixes):
    for p in prefixes:
        if name.startswith(p) and len(name) > len(p):
            return name[len(p):]
    return name


# ---------------------------------------------------------------------------------------------
# Declarations


class Decl:
    __slots__ = ("name", "kind", "access", "scope", "scope_kind", "file", "line", "end", "signature",
                 "pattern", "properties", "inherits", "target", "why", "region", "klass", "statement")

    def __init__(self, tag):
        self.name = tag["name"]
        self.kind = tag["kind"]
        self.access = tag.get("access", "")
        self.scope = tag.get("scope", "")
        self.scope_kind = tag.get("scopeKind", "")
        self.file = tag["path"]
        self.line = tag["line"]
        self.end = tag.get("end", tag["line"])
        self.signature = tag.get("signature", "")
        self.pattern = tag.get("pattern", "")[2:-2].replace("\\/", "/").replace("\\\\", "\\")
        self.properties = tag.get("properties", "")
        self.inherits = tag.get("inherits", "")
        self.target = self.name
        self.why = ""
        self.region = None  # (file, first token, last token) for parameters and locals
        self.klass = ""     # the class a member, method or method's local belongs to
        self.statement = None  # the declaration's words before its name

    def where(self):
        return "%s:%d" % (self.file, self.line)

    def scope_last(self):
        s = re.sub(r"<[^<>]*>", "", self.scope)
        return s.split("::")[-1] if s else ""


def source_files():
    """The C++ sources git knows (build folders left out), or every one under the folders."""
    out = subprocess.run(["git", "ls-files", "--"] + SOURCE_DIRS, cwd=ROOT, capture_output=True, text=True)
    files = [f for f in out.stdout.split("\n") if f.endswith(SOURCE_SUFFIXES)] if out.returncode == 0 else []
    files = [f for f in files if not f.startswith(EXCLUDED)]
    if not files:
        for top in SOURCE_DIRS:
            for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, top)):
                dirnames[:] = [d for d in dirnames if not d.startswith(("build", "."))]
                files += [os.path.relpath(os.path.join(dirpath, n), ROOT) for n in filenames if n.endswith(SOURCE_SUFFIXES)]
        files = [f for f in files if not f.startswith(EXCLUDED)]
    return sorted(files)


def run_ctags(files):
    cmd = [shutil.which("ctags-universal") or "ctags", "--output-format=json", "--pattern-length-limit=0",
           "--language-force=C++", "--kinds-C++=+lzpmxZN-h", "--fields=+aKsSnzZei", "--fields-C++=+{properties}",
           "-f", "-", "-L", "-"]
    out = subprocess.run(cmd, cwd=ROOT, input="\n".join(files), capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("ctags failed: " + out.stderr.strip())
    tags = []
    for line in out.stdout.splitlines():
        t = json.loads(line)
        if t.get("_type") == "tag":
            tags.append(t)
    return tags


def declared_before(pattern, name):
    """The words of a declaration's line before the declared name."""
    i = re.search(r"\b%s\b" % re.escape(name), pattern)
    return pattern[: i.start()] if i else pattern


def looks_misread(tag):
    """ctags reads `co_await WaitForSeconds(1)` as a declaration; such tags are dropped."""
    pattern = tag.get("pattern", "")
    name = re.escape(tag["name"])
    if tag["kind"] in ("variable", "member", "local", "externvar") and tag.get("typeref", "").startswith("meta:"):
        return True  # `template class X<Y>;` read as a variable X
    if tag["kind"] in ("class", "struct", "union", "enum") and not tag["name"].startswith("__anon") and not re.search(
            r"\b(?:class|struct|union|enum)\s+(?:(?:class|struct)\s+)?(?:\[\[[^\]]*\]\]\s*)?(?:\w+::)*%s\b" % name, pattern):
        return True  # `struct stat st{};` read as a struct st
    if tag["kind"] == "parameter" and "::" in pattern and re.search(r"::\s*%s\s*(?:=[^,)]*)?[,)]" % name, pattern):
        return True  # an unnamed parameter of type std::nullptr_t read as one named nullptr_t
    if "return" not in pattern and "co_await" not in pattern:
        return False
    return bool(re.search(r"co_await\s+(?:[\w:]+::)?%s\b|co_return\s+%s\b|return\s+%s\b" % (name, name, name), pattern))


BLOCK_KEYWORDS = {"const", "override", "final", "noexcept", "mutable", "try", "else", "do", "volatile"}


def statement_before(toks, i):
    """The words of the declaration statement before token i, bracketed groups left out: what
    `constexpr int C4 = -9,\n    B5 = 14;` says about B5 although B5's line does not."""
    words = []
    j = i - 1
    while j >= 0:
        t = toks[j]
        x = t.text
        if t.kind != "punct" and t.kind != "ident":
            j -= 1
            continue
        if x in (")", "]", "}"):
            opener = {")": "(", "]": "[", "}": "{"}[x]
            depth, k = 0, j
            while k >= 0:
                if toks[k].text == x:
                    depth += 1
                elif toks[k].text == opener:
                    depth -= 1
                    if depth == 0:
                        break
                k -= 1
            before_brace = toks[k - 1] if k > 0 else None
            initialiser = before_brace is not None and (
                (before_brace.kind == "ident" and before_brace.text not in BLOCK_KEYWORDS) or before_brace.text in ("=", ",", ">"))
            if x == "}" and not initialiser:
                break  # the end of an earlier block, not an initialiser
            j = k - 1
            continue
        if x in (";", "{", "(") or (x == ":" and j > 0 and toks[j - 1].text in ("public", "private", "protected")):
            break
        words.append(x)
        j -= 1
    return " ".join(reversed(words))


def is_constant(d):
    before = d.statement if d.statement is not None else declared_before(d.pattern, d.name)
    if "constexpr" in before:
        return True
    if d.kind == "local":
        return False
    if d.kind in ("variable", "externvar") or "static" in d.properties or re.search(r"\bstatic\b", before):
        # `const T x` (not `const T* x`) outside a function: a constant
        return bool(re.match(r"\s*(?:(?:static|inline|extern)\s+)*const\b[^*&]*$", before.split(",")[0]))
    return False


def rule_target(d):
    """The name the convention gives this declaration, and the rule's name."""
    n, k = d.name, d.kind
    if n in KEEP or n in PROTOCOL_NAMES or n.startswith("operator") or n.startswith("~") or n.startswith("__"):
        return n, "kept"
    if 'extern "C"' in d.pattern:
        return n, "kept"
    if k == "namespace":
        return snake(n), "namespace"
    if k == "alias":
        return snake(n), "namespace"
    if k in ("class", "struct", "union", "enum", "typedef", "tparam"):
        if k == "typedef" and re.search(r"\busing\s+%s\s*=\s*[\w:]*::%s\s*;" % (re.escape(n), re.escape(n)), d.pattern):
            return n, "kept"  # using json = nlohmann::json: another library's name
        if k == "tparam" and re.match(r"k[A-Z]", n):
            return n, "constant"
        return upper_camel(n), "type"
    if k == "enumerator":
        if re.match(r"k[A-Z]", n):
            return n, "constant"
        return upper_camel(n), "enumerator"
    if k in ("function", "prototype"):
        if n in MACRO_CALLS_NOT_FUNCTIONS or n.startswith("BM_"):
            return n, "kept"
        if re.match(r"_*[a-z]", n) and (d.signature.startswith("()") or "const" in d.properties):
            return lower_camel(n), "accessor"
        return upper_camel(n), "function"
    if k == "macro":
        return n.upper(), "macro"
    if k in ("parameter",):
        return lower_camel(n), "parameter"
    if k == "local":
        if is_constant(d) and not re.fullmatch(r"[A-Z]", n):
            return constant(n), "constant"
        return lower_camel(n), "local"
    if k in ("member", "variable", "externvar"):
        if is_constant(d):
            return constant(n), "constant"
        if n.startswith("s_") and re.search(r"\bstatic\b", declared_before(d.pattern, n)):
            return "s_" + lower_camel(n[2:]), "static member"
        if n.startswith("g_"):
            return "g_" + lower_camel(n[2:]), "global"
        if k != "member" and not d.scope_kind in ("class", "struct", "union"):
            return lower_camel(n), "variable"
        if n.startswith("m_") or n.startswith("_") or d.access == "private":
            return "m_" + lower_camel(strip_prefix(n, ["m_", "_"])), "internal member"
        return lower_camel(n), "member"
    return n, "kept"


# ---------------------------------------------------------------------------------------------
# The tree: files, tokens, declarations and where each declaration reaches


class Tree:
    def __init__(self, files):
        self.files = files
        self.text = {}
        self.tokens = {}
        self.line_tokens = {}
        self.includes = {}
        for f in files:
            with open(os.path.join(ROOT, f), encoding="utf-8") as fh:
                self.text[f] = fh.read()
            try:
                self.tokens[f] = tokenize(self.text[f])
            except ValueError as e:
                sys.exit("%s: %s" % (f, e))
            by_line = collections.defaultdict(list)
            self.includes[f] = {t.text.strip('"') for t in self.tokens[f] if t.kind == "include" and t.text.startswith('"')}
            for t in self.tokens[f]:
                by_line[t.line].append(t)
            self.line_tokens[f] = by_line
        self.decls = []
        self.usings = {}  # (file, name) → the scope a `using scope::name;` takes the name from
        for tag in run_ctags(files):
            if tag["kind"] == "name":
                m = re.search(r"\busing\s+(?:::)?([\w:]+)::%s\s*;" % re.escape(tag["name"]), tag.get("pattern", ""))
                if m:
                    self.usings[(tag["path"], tag["name"])] = m.group(1)
            if tag["kind"] in ("header", "macroparam", "label", "using", "name") or looks_misread(tag):
                continue
            d = Decl(tag)
            if d.kind in ("member", "variable", "externvar", "local"):
                t = self.ident_on_line(d.file, d.line, d.name) if d.file in self.line_tokens else None
                if t is not None:
                    d.statement = statement_before(self.tokens[d.file], t.index)
            self.decls.append(d)
        self.classes = collections.defaultdict(list)   # class name → its class/struct decls
        self.members = collections.defaultdict(list)   # class name → member, method, nested decls
        self.methods = collections.defaultdict(list)   # file → (first line, last line, class)
        for d in self.decls:
            if d.kind in ("class", "struct", "union"):
                self.classes[d.name].append(d)
        for d in self.decls:
            owner = d.scope_last()
            if d.scope_kind in ("class", "struct", "union") and owner in self.classes:
                if d.kind in ("member", "function", "prototype", "variable", "enumerator", "class", "struct", "enum", "typedef"):
                    self.members[owner].append(d)
                    d.klass = owner
                if d.kind == "function":
                    self.methods[d.file].append((d.line, d.end, owner))
        scoped = {d.scope + "::" + d.name for d in self.decls if d.kind == "enum" and re.search(r"\benum\s+(class|struct)\b", d.pattern)}
        for d in self.decls:
            if d.scope_kind == "enum" and d.kind == "enumerator" and d.scope not in scoped:
                # an unscoped enumeration's values are names of the enclosing class too
                parent = d.scope.split("::")
                if len(parent) >= 2 and parent[-2] in self.classes:
                    d.klass = parent[-2]

    def ident_on_line(self, f, line, name):
        for t in self.line_tokens[f].get(line, []):
            if t.kind == "ident" and t.text == name:
                return t
        return None

    def bases(self, klass, seen=None):
        """The class and every class it derives from (by name), nearest first."""
        seen = seen if seen is not None else []
        if klass in seen:
            return seen
        seen.append(klass)
        for c in self.classes.get(klass, []):
            for b in re.split(r",(?![^<]*>)", c.inherits):
                b = re.sub(r"<.*", "", b).strip().split("::")[-1]
                if b:
                    self.bases(b, seen)
        return seen

    def derived(self, klass):
        out = {klass}
        changed = True
        while changed:
            changed = False
            for name, cs in self.classes.items():
                if name in out:
                    continue
                for c in cs:
                    bs = {re.sub(r"<.*", "", b).strip().split("::")[-1] for b in re.split(r",(?![^<]*>)", c.inherits)}
                    if bs & out:
                        out.add(name)
                        changed = True
        return out

    def class_at(self, f, line):
        """The innermost class whose body or method body holds this line of file f."""
        best, size = "", None
        for name, cs in self.classes.items():
            for c in cs:
                if c.file == f and c.line <= line <= c.end and (size is None or c.end - c.line < size):
                    best, size = name, c.end - c.line
        for first, last, owner in self.methods.get(f, []):
            if first <= line <= last and (size is None or last - first < size):
                best, size = owner, last - first
        return best

    def region_of(self, d):
        """Tokens a parameter or local is seen from: its function, or the rest of its block."""
        toks = self.tokens[d.file]
        t = self.ident_on_line(d.file, d.line, d.name)
        if t is None:
            return None
        i = t.index
        if d.kind == "parameter":
            open_ = enclosing(toks, i, "(")
            if open_ < 0:
                return None
            close = matching(toks, open_)
            j = close + 1
            while j < len(toks) and toks[j].text not in ("{", ";", ":", "=", ",", ")", "}"):
                if toks[j].text in ("(", "["):
                    j = matching(toks, j)
                j += 1
            if j < len(toks) and toks[j].text == ":":
                # constructor initialisers, name(...) or name{...}, then the body
                j += 1
                while j < len(toks) and toks[j].text != ";":
                    x = toks[j].text
                    if x in ("(", "["):
                        j = matching(toks, j) + 1
                    elif x == "{" and (toks[j - 1].kind == "ident" or toks[j - 1].text == ">"):
                        j = matching(toks, j) + 1
                    elif x == "{":
                        break
                    else:
                        j += 1
            if j < len(toks) and toks[j].text == "{":
                return (d.file, open_, matching(toks, j))
            return (d.file, open_, close)
        block = enclosing(toks, i, "{")
        paren = enclosing(toks, i, "(")
        end = matching(toks, block) if block >= 0 else len(toks) - 1
        if paren > block:
            # for (auto x : xs) ..., if (auto x = ...) ...: the statement after the parenthesis
            close = matching(toks, paren)
            if close + 1 < len(toks) and toks[close + 1].text == "{":
                end = matching(toks, close + 1)
        return (d.file, i, end)


# ---------------------------------------------------------------------------------------------
# New names, their resolution at every use, and what refuses them

UNRESOLVED = object()


def name_of(ds):
    return ds[0].name


class Renamer:
    def __init__(self, tree, foreign, foreign_tokens, regions=True):
        self.tree = tree
        self.foreign_tokens = foreign_tokens
        self.problems = []
        decls = tree.decls
        for d in decls:
            d.target, d.why = rule_target(d)
            if regions and d.kind in ("parameter", "local"):
                d.region = tree.region_of(d)
        # an accessor's overloads (`material()`, `material(slot)`) keep its name
        accessors = {(d.scope, d.name): d.target for d in decls if d.why == "accessor"}
        for d in decls:
            if d.kind in ("function", "prototype") and (d.scope, d.name) in accessors:
                d.target, d.why = accessors[(d.scope, d.name)], "accessor"
        # a static member defined outside its class follows its declaration inside it
        inside = {(d.klass, d.name): d for d in decls if d.kind == "member" and d.klass}
        for d in decls:
            if d.kind in ("variable", "member") and (d.klass, d.name) in inside:
                m = inside[(d.klass, d.name)]
                d.target, d.why = m.target, m.why
        for d in decls:
            key = d.scope_last() + "::" + d.name
            if key in RENAMES:
                d.target, d.why = RENAMES[key], "table"
            elif d.name in RENAMES:
                d.target, d.why = RENAMES[d.name], "table"
            if d.target != d.name and d.name in foreign and d.why != "table":
                self.problems.append("%s: %s %s is also a name of another library; rename it by hand or in RENAMES"
                                     % (d.where(), d.kind, d.name))
                d.target, d.why = d.name, "foreign"
        self.by_name = collections.defaultdict(list)
        for d in decls:
            self.by_name[d.name].append(d)
        self.aliases = {}
        for d in decls:
            m = d.kind == "typedef" and re.search(r"\busing\s+%s\s*=\s*(?:typename\s+)?([\w:]+)" % re.escape(d.name), d.pattern)
            if m:
                self.aliases[(d.file, d.name)] = m.group(1).split("::")[-1]

    @staticmethod
    def unanimous(ds):
        targets = {d.target for d in ds}
        return targets.pop() if len(targets) == 1 else None

    def resolve(self, f, index, line, name, prev, qualifier, called=None):
        """The new name of `name` used at token `index` of file f, UNRESOLVED, or None (not ours).
        `called`: whether a ( or { follows, None when unknown."""
        ds = self.by_name.get(name)
        if not ds:
            return None
        # A name another library also uses is resolved from its context only: `v.clear()` on a
        # std::vector is not our Color::clear.
        careful = name in self.foreign_tokens
        if not careful:
            one = self.unanimous(ds)
            if one is not None:
                return one
        if prev not in (".", "->", "::"):
            inner = [d for d in ds if d.region and d.region[0] == f and d.region[1] <= index <= d.region[2]]
            if inner:
                return min(inner, key=lambda d: d.region[2] - d.region[1]).target
        ds = [d for d in ds if d.kind not in ("parameter", "local")]
        if not ds:
            return None
        if prev == "::":
            if qualifier in FOREIGN_QUALIFIERS:
                return None
            q = self.aliases.get((f, qualifier), qualifier)  # using B = CookieBoost; B::ID
            # the qualifier's class or namespace; else an alias or template parameter before the ::
            qs = [d for d in ds if d.klass == q or d.scope_last() == q] or [d for d in ds if q in d.scope.split("::")] or ds
            return self.pick(qs, f, called)
        if called is not None:
            # `x.Name(` calls a function, `x.Name` without a call is data: a tie-break only
            same = self.by_call(ds, called)
            if same and len(same) < len(ds):
                got = self.resolve_in_context(same, f, line, prev, qualifier, careful)
                if got is not UNRESOLVED:
                    return got
        return self.resolve_in_context(ds, f, line, prev, qualifier, careful)

    @staticmethod
    def by_call(ds, called):
        types = ("class", "struct", "union", "typedef", "enum")
        return [d for d in ds if d.kind in types or (d.kind in ("function", "prototype")) == called]

    def pick(self, ds, f, called):
        """One new name for these declarations: all agree, or those a call or data use means do,
        or the nearest do; else UNRESOLVED."""
        for group in (ds, self.by_call(ds, called) if called is not None else []):
            one = self.unanimous(group)
            if one is not None:
                return one
        one = self.near(ds, f)
        return one if one is not None else UNRESOLVED

    def near(self, ds, f):
        """The declarations in f, then in its header or source, then in what f includes."""
        stem = re.sub(r"\.[^/]*$", "", f)
        for pick in (lambda d: d.file == f,
                     lambda d: re.sub(r"\.[^/]*$", "", d.file) == stem,
                     lambda d: d.file in self.tree.includes.get(f, ())):
            one = self.unanimous([d for d in ds if pick(d)])
            if one is not None:
                return one
        return None

    def resolve_in_context(self, ds, f, line, prev, qualifier, careful):
        """Among declarations that are not parameters or locals: a member after . or ->, else
        the class around the use, else what the namespace holds."""
        if not careful:
            one = self.unanimous(ds)
            if one is not None:
                return one
        if prev in (".", "->"):
            ms = [d for d in ds if d.klass and d.kind in ("member", "function", "prototype", "variable")]
            instance = [d for d in ms if not re.search(r"\bstatic\b", declared_before(d.pattern, d.name))]
            ms = instance if careful else (instance or ms)
            if not ms:
                return None
            one = self.unanimous(ms)
            klass = self.tree.class_at(f, line) if qualifier == "this" and one is None else None
            for b in self.tree.bases(klass) if klass else []:
                one = self.unanimous([d for d in ms if d.klass == b])
                if one is not None:
                    break
            return one if one is not None else self.pick(ms, f, None)
        klass = self.tree.class_at(f, line)
        for b in self.tree.bases(klass) if klass else []:
            one = self.unanimous([d for d in ds if d.klass == b])
            if one is not None:
                return one
        free = [d for d in ds if not d.klass]
        if not free:
            return None  # a member's name outside its class: a name ctags did not see declared here
        if (f, name_of(free)) in self.tree.usings:
            taken = [d for d in free if d.scope == self.tree.usings[(f, name_of(free))]]
            one = self.unanimous(taken)
            if one is not None:
                return one
        return self.pick(free, f, None)

    def token_context(self, toks, i):
        prev = toks[i - 1].text if i > 0 else ""
        qualifier = ""
        if prev == "::" and i > 1:
            j = i - 2
            if toks[j].text == ">":
                depth = 0
                while j > 0:
                    if toks[j].text == ">":
                        depth += 1
                    elif toks[j].text == "<":
                        depth -= 1
                        if depth == 0:
                            j -= 1
                            break
                    j -= 1
            qualifier = toks[j].text if toks[j].kind == "ident" else ""
        elif prev in (".", "->") and i > 1:
            qualifier = toks[i - 2].text
        return prev, qualifier

    # -- collisions --------------------------------------------------------------------------

    def family(self, klass):
        """The classes whose members a member of klass can meet: its bases and what derives from it."""
        return set(self.tree.bases(klass)) | self.tree.derived(klass)

    def check_collisions(self):
        tree = self.tree
        reported = set()

        def report(d, what):
            key = (d.file, d.line, d.name, what)
            if key not in reported:
                reported.add(key)
                self.problems.append("%s: %s %s → %s %s" % (d.where(), d.kind, d.name, d.target, what))

        renamed = [d for d in tree.decls if d.target != d.name]
        for d in renamed:
            if d.kind in ("parameter", "local"):
                if not d.region:
                    continue
                f, a, b = d.region
                toks = tree.tokens[f]
                for t in toks[a:b + 1]:
                    if t.kind == "ident" and t.text == d.target and toks[t.index - 1].text not in (".", "->", "::"):
                        report(d, "meets %s already used at line %d" % (d.target, t.line))
                        break
                klass = tree.class_at(d.file, d.line)
                for c in tree.bases(klass) if klass else []:
                    if any(m.target == d.target and m.kind in ("member", "variable") for m in tree.members[c]):
                        report(d, "would hide the member %s::%s" % (c, d.target))
            elif d.klass:
                for c in self.family(d.klass):
                    for m in tree.members.get(c, []):
                        if m.target == d.target and m.name != d.name:
                            report(d, "meets the member %s::%s (%s)" % (c, m.name, m.where()))
                # the new name already in use inside the class or its methods
                for c in self.tree.derived(d.klass):
                    for cd in tree.classes.get(c, []):
                        self._scan_uses(d, cd.file, cd.line, cd.end, report)
                    for f, spans in tree.methods.items():
                        for first, last, owner in spans:
                            if owner == c:
                                self._scan_uses(d, f, first, last, report)
            else:
                for o in self.by_name.get(d.target, []) + [x for x in renamed if x.target == d.target]:
                    if o.name != d.name and not o.klass and o.kind not in ("parameter", "local") and o.scope == d.scope:
                        report(d, "meets %s %s (%s)" % (o.kind, o.name, o.where()))

    def _scan_uses(self, d, f, first, last, report):
        toks = self.tree.tokens[f]
        for line in range(first, last + 1):
            for t in self.tree.line_tokens[f].get(line, []):
                if t.kind == "ident" and t.text == d.target and toks[t.index - 1].text not in (".", "->", "::"):
                    # a member of the same class under its new name is the same thing
                    if any(m.name == d.target and m.klass == d.klass for m in self.by_name.get(d.target, [])):
                        continue
                    report(d, "meets %s already used at %s:%d" % (d.target, f, t.line))
                    return

    # -- rewriting ---------------------------------------------------------------------------

    def rewrite(self, f):
        """The file's new text, and the uses that could not be resolved."""
        text = self.tree.text[f]
        toks = self.tree.tokens[f]
        edits = []
        unresolved = []
        for t in toks:
            if t.opaque:
                continue
            if t.kind == "ident":
                prev, qualifier = self.token_context(toks, t.index)
                after = toks[t.index + 1].text if t.index + 1 < len(toks) else ""
                called = None if after == "::" else after in ("(", "{")
                new = self.resolve(f, t.index, t.line, t.text, prev, qualifier, called)
                if new is UNRESOLVED:
                    unresolved.append("%s:%d: %s: which declaration? %s" % (
                        f, t.line, t.text, ", ".join(sorted({"%s → %s (%s)" % (d.scope or "-", d.target, d.where())
                                                             for d in self.by_name[t.text]}))))
                elif new and new != t.text:
                    edits.append((t.start, t.start + len(t.text), new))
            elif t.kind in ("lcomment", "bcomment"):
                edits += self.comment_edits(f, t)
        out = []
        last = 0
        for a, b, new in sorted(edits):
            out.append(text[last:a])
            out.append(new)
            last = b
        out.append(text[last:])
        return "".join(out), unresolved

    def comment_edits(self, f, t):
        """Identifiers a comment names, renamed as the code around it; quoted text is data."""
        edits = []
        body = t.text
        quoted = [(m.start(), m.end()) for m in re.finditer(r'"[^"\n]*"', body)]
        ticked = [(m.start(), m.end()) for m in re.finditer(r"`[^`\n]*`", body)]
        for m in re.finditer(r"(?<![\w.\"'/-])([A-Za-z_][A-Za-z0-9_]*)", body):
            w = m.group(1)
            if w not in self.by_name or any(a <= m.start() < b for a, b in quoted):
                continue
            in_ticks = any(a <= m.start() < b for a, b in ticked)
            shaped = "_" in w or re.search(r"[a-z0-9][A-Z]", w) or re.match(r"[A-Z]{2,}[a-z]", w)
            if not (in_ticks or shaped):
                continue
            before = body[: m.start()]
            prev = "::" if before.endswith("::") else ("." if before.endswith(".") else "")
            qualifier = re.search(r"(\w+)::$", before).group(1) if prev == "::" and re.search(r"(\w+)::$", before) else ""
            new = self.resolve(f, t.index, t.line, w, prev, qualifier)
            if new is not UNRESOLVED and new and new != w:
                edits.append((t.start + m.start(1), t.start + m.end(1), new))
        for old, new in COMMENT_PHRASES:
            for m in re.finditer(re.escape(old), body):
                if not any(a <= m.start() < b for a, b in quoted):
                    edits.append((t.start + m.start(), t.start + m.end(), new))
            cap_old = old[0].upper() + old[1:]
            for m in re.finditer(re.escape(cap_old), body):
                if not any(a <= m.start() < b for a, b in quoted):
                    edits.append((t.start + m.start(), t.start + m.end(), new[0].upper() + new[1:]))
        return edits


# ---------------------------------------------------------------------------------------------


FOREIGN_QUALIFIERS = ("std", "glm", "nlohmann", "testing", "benchmark", "fs", "coro", "chrono", "filesystem")


def system_headers(build):
    """The text of every system header the native build includes (read from Ninja's deps)."""
    if not os.path.exists(os.path.join(build, ".ninja_deps")):
        sys.exit("the rename reads which system headers the game includes from a native Ninja build: "
                 "build first (./test, or cmake -S . -B build -G Ninja && cmake --build build), or name it with --build-dir")
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True, check=True)
    texts = []
    for h in sorted({p.strip() for p in out.stdout.splitlines()}):
        if h.startswith("/usr/"):
            try:
                with open(h, encoding="utf-8", errors="replace") as fh:
                    texts.append(fh.read())
            except OSError:
                pass
    return texts


def foreign_names(tree, headers):
    """Names our code certainly takes from another library: after std::, glm::, ... and the
    macros of the system headers. A declaration of ours with such a name is not renamed."""
    names = set()
    for f in tree.files:
        toks = tree.tokens[f]
        for i in range(2, len(toks)):
            if toks[i].kind == "ident" and toks[i - 1].text == "::" and toks[i - 2].text in FOREIGN_QUALIFIERS:
                names.add(toks[i].text)
    for text in headers:
        names.update(re.findall(r"^\s*#\s*define\s+([A-Za-z_]\w*)", text, re.M))
    return names


def foreign_tokens(headers):
    """Every identifier of the system headers: names a use in our code may mean instead of ours."""
    names = set()
    for text in headers:
        names.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", text))
    return names


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    mode = ap.add_mutually_exclusive_group(required=True)
    mode.add_argument("--check", action="store_true", help="list the identifiers that break the convention (exit 1 if any)")
    mode.add_argument("--report", action="store_true", help="print every rename and every refusal")
    mode.add_argument("--apply", action="store_true", help="rewrite the sources")
    ap.add_argument("--json", help="with --report: also write the renames as JSON to this file")
    ap.add_argument("--root", help="the source tree (default: the one this script is in)")
    ap.add_argument("--build-dir", help="its native Ninja build, for the system headers (default: ROOT/build, "
                                        "or $AGESPRINT_BUILD_DIR)")
    args = ap.parse_args()
    global ROOT
    if args.root:
        ROOT = os.path.abspath(args.root)
    build = args.build_dir or os.environ.get("AGESPRINT_BUILD_DIR") or os.path.join(ROOT, "build")

    files = source_files()
    tree = Tree(files)
    if args.check:
        renamer = Renamer(tree, set(), set(), regions=False)
    else:
        headers = system_headers(build)
        renamer = Renamer(tree, foreign_names(tree, headers), foreign_tokens(headers))
    renames = sorted({(d.where(), d.kind, d.why, d.name, d.target) for d in tree.decls if d.target != d.name})

    if args.check:
        for where, kind, why, old, new in renames:
            print("%s: %s %s should be %s (%s)" % (where, kind, old, new, why))
        if renames:
            print("%d identifiers break the naming convention; tools/dev/rename_identifiers.py --apply renames them"
                  % len(renames))
            return 1
        print("%d files, %d declarations: every identifier follows the naming convention" % (len(files), len(tree.decls)))
        return 0

    renamer.check_collisions()
    results = {}
    unresolved = []
    for f in files:
        new, unres = renamer.rewrite(f)
        unresolved += unres
        if new != tree.text[f]:
            results[f] = new
    problems = renamer.problems + unresolved

    if args.report:
        for where, kind, why, old, new in renames:
            print("rename %s: %s %s → %s (%s)" % (where, kind, old, new, why))
        if args.json:
            with open(args.json, "w") as fh:
                json.dump([dict(zip(("where", "kind", "why", "old", "new"), r)) for r in renames], fh, indent=1)
        for p in problems:
            print("REFUSED " + p)
        print("%d declarations renamed, %d files changed, %d refusals" % (len(renames), len(results), len(problems)))
        return 1 if problems else 0

    if problems:
        for p in problems:
            print(p)
        print("%d refusals: nothing rewritten. Resolve them in RENAMES (or by hand) and run again." % len(problems))
        return 1
    for f, new in results.items():
        with open(os.path.join(ROOT, f), "w", encoding="utf-8") as fh:
            fh.write(new)
    print("%d declarations renamed in %d files" % (len(renames), len(results)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
