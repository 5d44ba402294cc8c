#!/usr/bin/python3
"""Drives the desktop program as a person does: real X input through xdotool under Xvfb
with a window manager. Every step is judged from outside the program: the files it
wrote, the card image (fsck.fat, mtype), window titles, message box texts (copied with
Ctrl+C as any user can) and the status pane text (selected and copied the same way).
A step that waits longer than STEP_LIMIT seconds for the program fails.

Usage: drive.py PROGRAM CLI WORKDIR [STEP...]
"""
import os
import re
import subprocess
import sys
import time

STEP_LIMIT = 20.0
# How long a person looks at a message box before answering it.
READING_TIME = 1.5
PROGRAM, CLI, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
ONLY = sys.argv[4:]
MAIN_TITLE = "Orvanet TK6200 Utility"
BOX_TITLE = os.path.basename(PROGRAM)
# Every window is laid out by layouts: controls are clicked where accessibility shows them.


class StepFailed(Exception):
    pass


def run(*args, check=True, **kw):
    return subprocess.run(list(args), check=check, capture_output=True, text=True, **kw)


def xdo(*args):
    return run("xdotool", *map(str, args), check=False).stdout.strip()


def visible_windows():
    ids = xdo("search", "--onlyvisible", "--name", ".").split()
    found = {}
    for wid in ids:
        name = xdo("getwindowname", wid)
        if name:
            found[wid] = name
    return found


def wait_for(what, predicate, limit=STEP_LIMIT):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise StepFailed("waited %.0f s for %s" % (limit, what))


def window(title_regex, limit=STEP_LIMIT):
    pattern = re.compile(title_regex)

    def find():
        for wid, name in visible_windows().items():
            if pattern.search(name):
                return wid
        return None

    return wait_for("a window titled /%s/" % title_regex, find, limit)


def gone(wid, what, limit=STEP_LIMIT):
    wait_for(what + " to close", lambda: wid not in visible_windows(), limit)


def closes(wid, limit):
    """Whether the window closes within limit seconds."""
    try:
        gone(wid, "the window", limit)
        return True
    except StepFailed:
        return False


def press_to_close(wid, keys, what):
    """Presses keys that close a window and waits for it to close. A key the X server drops
    under load is pressed again, as a person presses it again; a window that a second press
    leaves open does not take the keys, and the step fails."""
    key(wid, *keys)
    if closes(wid, 5):
        return
    if wid not in visible_windows():  # closed just now: a second press would go elsewhere
        return
    print("note: %s stayed open after %s (focus on %r); pressed again"
          % (what, "+".join(keys), focused_window_name()), flush=True)
    key(wid, *keys)
    if not closes(wid, 5):
        screenshot("locked-box.png")
        raise StepFailed("%s does not take its answer %s, pressed twice (focus on %r; "
                         "windows open: %s)" % (what, "+".join(keys), focused_window_name(),
                                                sorted(visible_windows().values())))


def focused_window_name():
    """The title of the window with the keyboard focus, for failure reports."""
    focus = xdo("getwindowfocus")
    return xdo("getwindowname", focus) if focus else None


def activate(wid):
    xdo("windowactivate", "--sync", wid)
    time.sleep(0.15)


def key(wid, *keys):
    activate(wid)
    for k in keys:
        xdo("key", "--clearmodifiers", k)
        time.sleep(0.05)


def type_text(wid, text):
    activate(wid)
    xdo("type", "--delay", "4", text)


def geometry(wid):
    out = xdo("getwindowgeometry", "--shell", wid)
    values = dict(line.split("=") for line in out.splitlines() if "=" in line)
    return int(values["WIDTH"]), int(values["HEIGHT"])


def accessible_windows():
    """The top-level windows of every running copy of the program as accessibility shows
    them (the program runs with accessibility on)."""
    import pyatspi
    windows = []
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == BOX_TITLE:
            windows += [app.getChildAtIndex(i) for i in range(app.childCount)]
    return windows


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def showing(node):
    import pyatspi
    return node.getState().contains(pyatspi.STATE_SHOWING)


# Roles that name a control without being one: a click goes to the control itself.
NOT_CLICKABLE = ("label", "frame", "dialog", "window", "panel", "filler", "unknown")


def control_rect(wid, name, roles=None, limit=5):
    """Where a control of a window is on the screen (x, y, width, height), found as a screen
    reader finds it: by its accessible name (its label or its text) among the showing
    controls of the window with that window's title; `roles` narrows the kinds asked for
    (e.g. ("text",) for an edit field, ("list item",) for a line of a list); name None:
    the window's one control of those roles."""
    import pyatspi
    title = xdo("getwindowname", wid)

    def find():
        for top in accessible_windows():
            if top is None or top.name != title or not showing(top):
                continue
            for node in walk(top):
                role = node.getRoleName()
                if (name is not None and node.name != name) or not showing(node):
                    continue
                if (role not in roles) if roles else (role in NOT_CLICKABLE):
                    continue
                x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if w > 0 and h > 0:
                    return (x, y, w, h)
        return None
    return wait_for("the control %r in the window %r" % (name, title), find, limit)


def click_control(wid, name, roles=None, button=1, repeat=1):
    """Clicks the middle of a control found by its accessible name (control_rect) with
    real input, as a person clicks what the screen shows."""
    x, y, w, h = control_rect(wid, name, roles)
    activate(wid)
    xdo("mousemove", x + w // 2, y + h // 2)
    time.sleep(0.05)
    xdo("click", "--repeat", repeat, "--delay", 80, button)
    time.sleep(0.2)


def box_text(wid=None):
    """The text of the open message box, read as a screen reader reads it."""
    def read():
        texts = []
        for window in accessible_windows():
            if window is None or window.name != BOX_TITLE or not showing(window):
                continue
            texts += [n.name for n in walk(window) if n.getRoleName() == "label" and n.name]
        return "\n".join(texts) or None
    try:
        return wait_for("the message box text", read, 5).replace("\r", "")
    except StepFailed:
        screenshot("locked-box.png")
        raise StepFailed("no message box text can be read; windows open: %s"
                         % sorted(visible_windows().values()))


def pane_text():
    """The status pane's text, read through accessibility: the longest text control of
    the main window."""
    def read():
        for window in accessible_windows():
            if window is None or window.name != MAIN_TITLE:
                continue
            best = ""
            for node in walk(window):
                if node.getRoleName() != "text":
                    continue
                try:
                    text = node.queryText()
                    content = text.getText(0, text.characterCount)
                except NotImplementedError:
                    continue
                if len(content) > len(best):
                    best = content
            return [best]
        return None
    return wait_for("the status pane", read, 5)[0]


def answer_boxes(expected, until, optional=(), limit=STEP_LIMIT):
    """Answers message boxes: each expected item (text part, keys[, screenshot]) must come,
    in its order; optional items may come at any time. Returns the texts seen once until()
    holds and no box is open. A box that does not go away when answered fails the step
    (press_to_close)."""
    seen = []
    deadline = time.monotonic() + limit
    queue = list(expected)
    while time.monotonic() < deadline:
        boxes = [w for w, n in visible_windows().items() if n == BOX_TITLE]
        if boxes:
            wid = boxes[-1]
            text = box_text(wid)
            if queue and queue[0][0] in text:
                item = queue.pop(0)
            else:
                item = next((o for o in optional if o[0] in text), None)
            if item is None:
                if not queue:
                    raise StepFailed("an unexpected message box: %r" % text)
                raise StepFailed("expected a box saying %r, got %r" % (queue[0][0], text))
            part, keys, *shot = item
            seen.append(text)
            # A person reads the box before answering it.
            time.sleep(READING_TIME)
            if shot:
                screenshot(shot[0], wid, framed=True)
            press_to_close(wid, keys, "the message box %r" % text.strip())
            deadline = time.monotonic() + limit
            continue
        if not queue and until():
            return seen
        time.sleep(0.15)
    raise StepFailed("waited %.0f s; boxes still expected: %s" % (limit, [i[0] for i in queue]))


def choose_path(path, create=False, replace=False):
    """Types a full path into the file dialog that has opened and presses Enter; answers
    the dialog's own questions (create, replace) with Yes when asked to."""
    dialog = wait_for("a file dialog", lambda: next(iter(file_dialogs()), None))
    title = visible_windows().get(dialog, "")
    # A keystroke the X server drops under load would save under another name: the
    # field is read back as a screen reader reads it and typed again until it holds the path.
    for attempt in range(3):
        activate(dialog)
        xdo("key", "--clearmodifiers", "ctrl+a")
        type_text(dialog, path)
        typed = field_texts(dialog)
        if typed is None or path in typed:
            break
        time.sleep(0.3)
    else:
        raise StepFailed("the file dialog's name field holds %r, not %r" % (typed, path))
    key(dialog, "Return")
    if create:
        box = window("^" + re.escape(BOX_TITLE) + "$")
        text = box_text(box)
        if "Create the file?" not in text:
            raise StepFailed("expected the create question, got %r" % text)
        key(box, "alt+y")
    if replace:
        confirm = wait_for("the replace question", lambda: next(
            (w for w, n in visible_windows().items() if w != dialog and n == title
             and w not in _known), None), 5)
        key(confirm, "alt+y")
    gone(dialog, "the file dialog")
    return title


def field_texts(wid):
    """The texts of the showing edit fields of a window; None where they cannot be read."""
    try:
        import pyatspi
        title = xdo("getwindowname", wid)
        texts = []
        for top in accessible_windows():
            if top is None or top.name != title or not showing(top):
                continue
            for node in walk(top):
                if node.getRoleName() == "text" and showing(node):
                    field = node.queryText()
                    texts.append(field.getText(0, field.characterCount))
        return texts or None
    except Exception:  # no accessibility: the path is taken as typed
        return None


_known = set()


def file_dialogs():
    """Windows that look like file dialogs: those the test did not see before."""
    return [w for w, n in visible_windows().items()
            if w not in _known and n not in (MAIN_TITLE, BOX_TITLE)]


def remember_windows():
    _known.clear()
    _known.update(visible_windows().keys())


def fsck(image):
    result = run("fsck.fat", "-n", image, check=False)
    if result.returncode != 0:
        raise StepFailed("fsck.fat -n %s: %s%s" % (image, result.stdout, result.stderr))


def mtype(image, name):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    return subprocess.run(["mtype", "-i", image, "::" + name], capture_output=True,
                          env=env).stdout


def mdir(image):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    return subprocess.run(["mdir", "-b", "-i", image, "::"], capture_output=True, text=True,
                          env=env).stdout


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def expect(condition, message):
    if not condition:
        raise StepFailed(message)


def client_rect(wid):
    """A window's place on the screen: x, y, width, height."""
    info = run("xwininfo", "-id", wid, check=False).stdout
    value = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
            value("Width"), value("Height"))


def frame_rect(wid):
    """The window with the frame the window manager draws round it."""
    x, y, w, h = client_rect(wid)
    found = re.search(r"=\s*(\d+), (\d+), (\d+), (\d+)",
                      run("xprop", "-id", wid, "_NET_FRAME_EXTENTS", check=False).stdout)
    left, right, top, bottom = map(int, found.groups()) if found else (0, 0, 0, 0)
    return x - left, y - top, w + left + right, h + top + bottom


def stacked_windows():
    """The managed windows, bottom first."""
    out = run("xprop", "-root", "_NET_CLIENT_LIST_STACKING", check=False).stdout
    return [str(int(w, 16)) for w in re.findall(r"0x[0-9a-f]+", out)]


def xwd_png(target, wid=None):
    raw = subprocess.run(["xwd", "-silent"] + (["-id", wid] if wid else ["-root"]),
                         capture_output=True).stdout
    subprocess.run(["convert", "xwd:-", target], input=raw, check=True)


def black(png):
    return run("convert", png, "-format", "%[fx:maxima]", "info:").stdout.strip() == "0"


def screenshot(name, wid=None, framed=False):
    """A PNG of the screen (or the part one window covers) into the screenshot folder, when
    one is asked. Xvfb keeps windows of 32-bit depth (Qt's dialogs opened over others) off
    the screen's picture: they show black when the root window is read. Each window's own
    picture is read instead and laid on the screen's, bottom window first, each on its
    frame as the screen shows it."""
    folder = os.environ.get("TK6200_SCREENSHOTS")
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, name)
    parts = os.path.join(WORK, "screenshot-parts")
    os.makedirs(parts, exist_ok=True)
    root = os.path.join(parts, "root.png")
    visible = visible_windows()
    stacked = [each for each in stacked_windows() if each in visible]
    # A window that has not painted yet is black in its own picture: a person would wait
    # for it.
    deadline = time.monotonic() + 5
    for each in stacked:
        own = os.path.join(parts, each + ".png")
        while True:
            xwd_png(own, each)
            if not black(own) or time.monotonic() > deadline:
                break
            time.sleep(0.2)
    xwd_png(root)
    command = ["convert", root]
    for each in stacked:
        fx, fy, fw, fh = frame_rect(each)
        x, y, w, h = client_rect(each)
        own = os.path.join(parts, each + ".png")
        xwd_png(own, each)
        command += ["(", root, "-crop", "%dx%d+%d+%d" % (fw, fh, fx, fy), "+repage", ")",
                    "-geometry", "+%d+%d" % (fx, fy), "-composite",
                    own, "-geometry", "+%d+%d" % (x, y), "-composite"]
    if wid:
        x, y, w, h = frame_rect(wid) if framed else client_rect(wid)
        command += ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
    subprocess.run(command + [target], check=True)


# ---- the program -------------------------------------------------------------------------

REC = os.path.join(WORK, "recordings")
COPIES = os.path.join(WORK, "copies")
CARD = os.path.join(WORK, "card.img")
program = None


def start_program():
    global program
    log = open(os.path.join(WORK, "program.out"), "a")
    program = subprocess.Popen([PROGRAM, CARD, BIG, JUNK, MISSING], stdout=log, stderr=log)
    main = window("^" + re.escape(MAIN_TITLE) + "$")
    activate(main)
    return main


def main_window():
    return window("^" + re.escape(MAIN_TITLE) + "$")


def open_file_management(folder):
    main = main_window()
    remember_windows()
    click_control(main, "File management")
    choose_path(folder)
    return window("^File management - ")


# ---- the steps ---------------------------------------------------------------------------


def listed_names():
    """The recordings the list shows, as the command line lists them."""
    rows = run(CLI, "list", REC, "--format", "tsv").stdout.splitlines()[1:]
    return [row.split("\t")[0] for row in rows]


def open_copy_of_all():
    """File management of the recordings with every row selected, and its Copy And Rename."""
    listing = open_file_management(REC)
    # A click on the first recording's name puts the keyboard in the list.
    click_control(listing, listed_names()[0])
    key(listing, "ctrl+a")
    remember_windows()
    click_control(listing, "Copy & Rename", ("push button",))
    return listing, window("^Copy And Rename")


def step_copy_rename():
    os.makedirs(COPIES, exist_ok=True)
    names = listed_names()
    # One copy fails: a file of its target name is there already and is never overwritten.
    blocked = os.path.join(COPIES, names[0])
    with open(blocked, "wb") as f:
        f.write(b"not overwritten")
    listing, copy = open_copy_of_all()
    # The destination offered first is the source folder itself.
    click_control(copy, "OK")
    answer_boxes([("Destination and source the same!", ["Return"])],
                 until=lambda: True)
    remember_windows()
    click_control(copy, "Browse")
    choose_path(COPIES)
    click_control(copy, "OK")
    answer_boxes([("Copy of file %s FAILED!" % names[0][:-4], ["Return"]),
                  ("%d files copied to %s" % (len(names) - 1, COPIES), ["Return"])],
                 until=lambda: copy not in visible_windows())
    for name in names[1:]:
        expect(same_bytes(os.path.join(REC, name), os.path.join(COPIES, name)),
               "the copy of %s differs from its source" % name)
    with open(blocked, "rb") as f:
        expect(f.read() == b"not overwritten", "an existing file was overwritten")
    press_to_close(listing, ["Escape"], "File management")


def step_copy_summary():
    """Every recording copied to a fresh folder: the summary names them all. (Under Xvfb a
    box that follows another box in the same job is not painted; this one comes alone.)"""
    names = listed_names()
    target = os.path.join(WORK, "all-copies")
    os.makedirs(target)
    listing, copy = open_copy_of_all()
    remember_windows()
    click_control(copy, "Browse")
    choose_path(target)
    click_control(copy, "OK")
    answer_boxes([("%d files copied to %s" % (len(names), target), ["Return"],
                   "copy-and-rename-summary.png")],
                 until=lambda: copy not in visible_windows())
    for name in names:
        expect(same_bytes(os.path.join(REC, name), os.path.join(target, name)),
               "the copy of %s differs from its source" % name)
    press_to_close(listing, ["Escape"], "File management")


def select_card(position):
    """Opens the card selector and picks the card at that place (Home, End or Down*n)."""
    main = main_window()
    # A drop-down list is named after the entry it shows: it is found by its kind.
    click_control(main, None, roles=("combo box",))
    time.sleep(0.3)
    xdo("key", "--clearmodifiers", *position)
    xdo("key", "--clearmodifiers", "Return")
    time.sleep(0.3)


def pane_count(text):
    return pane_text().count(text)


def card_job(button, expected, optional=(), checks_before=None):
    """Clicks a card button, answers its boxes, and waits for the card check that follows
    every card job."""
    before = pane_count("Card check of ") if checks_before is None else checks_before
    main = main_window()
    remember_windows()
    click_control(main, button)
    return answer_boxes(expected, optional=optional,
                        until=lambda: pane_count("Card check of ") > before)


# The boxes of a card job: a final word is taken with Enter, a question with Yes.
CARD_BOXES = [("Please remove", ["Return"]), ("?", ["alt+y"]), ("", ["Return"])]
FORMAT = "Format"
TRANSFER_FILE = "Transfer file"
TRANSFER_LIST = "Transfer list"
PROFILES = os.path.join(WORK, "bats.kvprof")
PLAYLIST = os.path.join(WORK, "PLAY.LST")


def step_profiles():
    main = main_window()
    remember_windows()
    click_control(main, "New file")
    collection = window("^TK6200 recording profile file$")
    remember_windows()
    click_control(collection, "Add new")
    editor = window("^TK6200 recording profile$")
    click_control(editor, "Name", roles=("text",))
    key(editor, "ctrl+a")
    type_text(editor, "Pipistrellus")  # longer than the recorder's 8 characters
    click_control(editor, "Save")
    gone(editor, "the profile editor")
    # Escape with an unsaved profile asks; Enter keeps the editor open.
    key(collection, "Escape")
    answer_boxes([("are not saved", ["Return"])], until=lambda: True)
    expect(collection in visible_windows(), "Enter on the unsaved-changes question closed the editor")
    remember_windows()
    click_control(collection, "Save file")
    choose_path(PROFILES, create=True)
    gone(collection, "the collection editor")
    # The window list can lose a window for a moment (while it is renamed after the save):
    # the file is what the step judges, so it waits for the file.
    wait_for("the saved collection", lambda: os.path.exists(PROFILES))
    result = run(CLI, "profile", "show", PROFILES, check=False)
    shown = result.stdout
    expect("Pipistre" in shown and "Pipistrel" not in shown,
           "the saved collection does not hold the 8-character name: %r (%s; program exit %s;"
           " files there: %s)"
           % (shown, result.stderr.strip(), program.poll(),
              [os.path.join(d, f) for d, _, fs in os.walk(WORK) for f in fs
               if f.endswith(".kvprof") or f.endswith(".kvspro")]))
    # Opened again the title names the file; Delete asks, and No keeps the profile.
    remember_windows()
    click_control(main, "Edit file")
    choose_path(PROFILES)
    collection = window("^TK6200 recording profile file - .*bats\\.kvprof$")
    click_control(collection, "Pipistre", roles=("list item",))
    click_control(collection, "Delete")
    answer_boxes([("Delete the profile Pipistre", ["alt+n"])], until=lambda: True)
    before = open(PROFILES, "rb").read()
    click_control(collection, "Cancel")  # nothing changed: no question
    gone(collection, "the collection editor")
    expect(open(PROFILES, "rb").read() == before, "the collection changed")


def step_playlist():
    main = main_window()
    remember_windows()
    click_control(main, "New list")
    editor = window("^TK6200 Play list file$")
    remember_windows()
    click_control(editor, "Add")
    dialog = wait_for("the file dialog", lambda: next(iter(file_dialogs()), None))
    type_text(dialog, REC + "/")
    key(dialog, "Return")
    time.sleep(0.5)
    type_text(dialog, '"REC00001.WAV" "REC00002.WAV"')
    key(dialog, "Return")
    gone(dialog, "the file dialog")
    remember_windows()
    click_control(editor, "Save file")
    choose_path(PLAYLIST, create=True)
    gone(editor, "the play-list editor")
    wait_for("the saved play list", lambda: os.path.exists(PLAYLIST))
    shown = run(CLI, "playlist", "show", PLAYLIST, check=False).stdout
    expect("REC00001.WAV" in shown and "REC00002.WAV" in shown,
           "the play list does not hold both files: %r" % shown)
    # A list that cannot be read is told and not opened for editing.
    broken = os.path.join(WORK, "BROKEN.LST")
    with open(broken, "wb") as f:
        f.write(b"X" * 40 * 251)
    remember_windows()
    click_control(main, "Edit list")
    choose_path(broken)
    answer_boxes([(broken, ["Return"])], until=lambda: True)
    time.sleep(0.5)
    expect(not any(n.startswith("TK6200 Play list file") for n in visible_windows().values()),
           "an editor opened on a play list that could not be read")


def step_open_documents():
    # What a double click in the file manager starts: the program with the file alone.
    for path, title in [
        (PROFILES, "^TK6200 recording profile file - .*bats\\.kvprof$"),
        (PLAYLIST, "^TK6200 Play list file"),
    ]:
        before = open(path, "rb").read()
        log = open(os.path.join(WORK, "documents.out"), "a")
        started = subprocess.Popen([PROGRAM, path], stdout=log, stderr=log)
        try:
            editor = window(title)
            # The suite's own program has the one main window; the editor comes alone.
            expect(list(visible_windows().values()).count(MAIN_TITLE) == 1,
                   "a second main window opened beside the editor")
            click_control(editor, "Cancel")
            gone(editor, "the editor of " + os.path.basename(path))
            started.wait(STEP_LIMIT)
        except subprocess.TimeoutExpired:
            raise StepFailed("the program did not end with its editor")
        finally:
            if started.poll() is None:
                started.terminate()
                started.wait(5)
        expect(open(path, "rb").read() == before, os.path.basename(path) + " changed")


def step_selector():
    """The images named: the missing one is not listed, the damaged one is refused with
    its path and the reason."""
    text = pane_text()
    expect(MISSING in text, "the missing image is not named in the status pane")
    select_card(["End"])  # junk.img sorts last
    answer_boxes([(JUNK, ["Return"])], until=lambda: True)


def step_prepare():
    select_card(["Down"] if False else ["Home", "Down"])  # card.img, after big.img
    text = wait_for("the card check", lambda: "Card check of" in pane_text() and pane_text())
    expect(CARD in text, "the card check does not name the card")
    image_before = open(CARD, "rb").read(1 << 20)
    # Enter on the erase question answers No.
    card_job(FORMAT, [("will erase all data", ["Return"])])
    expect(open(CARD, "rb").read(1 << 20) == image_before, "Enter on 'Start format?' formatted")
    card_job(FORMAT, [("will erase all data", ["alt+y"])], optional=CARD_BOXES)
    fsck(CARD)
    remember_windows()
    before = pane_count("Card check of ")
    main = main_window()
    click_control(main, TRANSFER_FILE)
    choose_path(PROFILES)
    answer_boxes([], optional=CARD_BOXES,
                 until=lambda: pane_count("Card check of ") > before)
    fsck(CARD)
    expect(mtype(CARD, "PROFILE.INI") == open(PROFILES, "rb").read(),
           "PROFILE.INI on the card differs from the collection")
    expect(mdir(CARD).split()[0].upper().endswith("PROFILE.INI"),
           "PROFILE.INI is not the first entry: %r" % mdir(CARD))
    expect("Ready for the recorder" in pane_text(), "the card check after the transfer is not ready")


def step_transfer_list():
    before = pane_count("Card check of ")
    main = main_window()
    remember_windows()
    click_control(main, TRANSFER_LIST)
    choose_path(PLAYLIST)
    answer_boxes([], optional=CARD_BOXES,
                 until=lambda: pane_count("Card check of ") > before)
    fsck(CARD)
    expect(mtype(CARD, "PLAY.LST") == open(PLAYLIST, "rb").read(), "PLAY.LST on the card differs")


def step_info():
    main = main_window()
    remember_windows()
    click_control(main, "Info")
    choose_path(os.path.join(REC, "REC00001.WAV"))
    info = window("^Data file information")
    # The spectrogram under the fields is computed off the window's thread.
    time.sleep(1)
    screenshot("info-spectrogram.png", info, framed=True)
    remember_windows()
    click_control(info, "Save")
    saved = os.path.join(WORK, "info.txt")
    choose_path(saved)
    wait_for("the saved information", lambda: os.path.exists(saved))
    text = open(saved, "rb").read().decode("latin-1")
    expect("R0001" in text, "the saved information lacks the recorder's file name: %r" % text)
    click_control(info, "Close")
    gone(info, "the information dialog")


def export(listing, target, title_part=None):
    remember_windows()
    click_control(listing, "Export", ("push button",))
    title = choose_path(target)
    if title_part is not None:
        expect(title_part in title, "the export dialog's title %r does not say %r" % (title, title_part))
    wait_for("the export file", lambda: os.path.exists(target))
    return open(target, "rb").read().decode("latin-1").splitlines()


def step_file_list():
    names = listed_names()
    listing = open_file_management(REC)
    rows = export(listing, os.path.join(WORK, "list.txt"))
    expect(len(rows) == len(names) + 1, "the export has %d lines for %d files" % (len(rows), len(names)))
    first = [r.split("\t")[0] for r in rows[1:]]
    # A click on the "File name" heading turns the order round.
    click_control(listing, "File name", ("column header", "table column header"))
    rows = export(listing, os.path.join(WORK, "sorted.txt"))
    expect([r.split("\t")[0] for r in rows[1:]] == first[::-1],
           "the name heading did not reverse the order: %r" % rows)
    # One row selected: only it goes out, and the dialog and the pane say so.
    click_control(listing, first[-1])
    time.sleep(1)
    screenshot("file-management-spectrogram.png", listing, framed=True)
    rows = export(listing, os.path.join(WORK, "selected.txt"), "selected")
    expect(len(rows) == 2, "the export of one selected row has %d lines" % len(rows))
    press_to_close(listing, ["Escape"], "File management")
    expect("selected of" in pane_text(), "the status pane does not say a selection was exported")


def step_clean():
    source = os.path.join(REC, "REC00002.WAV")
    before = open(source, "rb").read()
    main = main_window()
    remember_windows()
    click_control(main, "Clean file")
    choose_path(source)
    choose_path(source, replace=True)
    answer_boxes([("is the source file itself", ["Return"])], until=lambda: True)
    expect(open(source, "rb").read() == before, "the source changed")
    target = os.path.join(WORK, "REC00002_c.WAV")
    reference = os.path.join(WORK, "reference_c.WAV")
    run(CLI, "clean", source, reference)
    remember_windows()
    click_control(main, "Clean file")
    choose_path(source)
    choose_path(target)
    wait_for("the cleaned copy", lambda: os.path.exists(target))
    time.sleep(0.5)
    expect(same_bytes(target, reference), "the cleaned copy differs from the command line's")


def step_big_format():
    """A 4 GiB card image: the bar moves while the card is formatted."""
    select_card(["Home"])
    wait_for("the card check", lambda: BIG in pane_text())
    before = pane_count("Card check of ")
    main = main_window()
    click_control(main, FORMAT)
    box = window("^" + re.escape(BOX_TITLE) + "$")
    expect("will erase all data" in box_text(box), "no format question")
    screenshot("format-question.png")
    key(box, "alt+y")
    time.sleep(1.6)
    screenshot("format-4GiB-progress.png", main)
    answer_boxes([], optional=CARD_BOXES,
                 until=lambda: pane_count("Card check of ") > before, limit=60)
    fsck(BIG)


def step_dialog_resize():
    """The play-list editor dragged larger by its frame's corner with the mouse: the
    buttons move with the right and bottom edges they belong to (and answer clicks there);
    dragged smaller it stops where its controls still fit side by side."""
    title = "TK6200 Play list file"
    main = main_window()
    remember_windows()
    click_control(main, "New list")
    editor = window("^" + re.escape(title) + "$")
    width, height = geometry(editor)
    add_before = control_rect(editor, "Add")
    cancel_before = control_rect(editor, "Cancel")
    drag_corner(editor, 30, 20)
    grown = geometry(editor)
    expect(grown[0] >= width + 200 and grown[1] >= height + 130,
           "the drag did not enlarge the editor: %s -> %s" % ((width, height), grown))
    dx, dy = grown[0] - width, grown[1] - height
    screenshot("play-list-enlarged.png", editor, framed=True)
    # "Add" stays beside the list's top right corner: a file dialog opens.
    wait_for("Add to follow the right edge",
             lambda: control_rect(editor, "Add") == moved(add_before, dx, 0), 5)
    remember_windows()
    click_control(editor, "Add")
    dialog = wait_for("the file dialog", lambda: next(iter(file_dialogs()), None))
    press_to_close(dialog, ["Escape"], "the file dialog")
    # Shrunk by the same corner, it stops where the list and the buttons still fit.
    drag_corner(editor, -60, -40)
    expect_controls_fit(editor, ["Play list", "Add", "Move Down", "Save file", "Cancel"])
    drag_corner(editor, 30, 20)
    dx, dy = geometry(editor)[0] - width, geometry(editor)[1] - height
    # Cancel is at the bottom-right corner: a click there closes the editor.
    wait_for("Cancel to follow the bottom-right corner",
             lambda: control_rect(editor, "Cancel") == moved(cancel_before, dx, dy), 5)
    click_control(editor, "Cancel")
    gone(editor, "the play-list editor")


def expect_controls_fit(wid, names):
    """The named controls lie inside the window and none covers another."""
    wx, wy, ww, wh = client_rect(wid)
    rects = {name: control_rect(wid, name) for name in names}
    for name, (x, y, w, h) in rects.items():
        expect(x >= wx and y >= wy and x + w <= wx + ww and y + h <= wy + wh,
               "%s leaves the window at %s" % (name, geometry(wid)))
    for a in names:
        for b in names[names.index(a) + 1:]:
            (ax, ay, aw, ah), (bx, by, bw, bh) = rects[a], rects[b]
            expect(ax + aw <= bx or bx + bw <= ax or ay + ah <= by or by + bh <= ay,
                   "%s covers %s at %s" % (a, b, geometry(wid)))


def moved(rect, dx, dy):
    x, y, w, h = rect
    return (x + dx, y + dy, w, h)


def drag_corner(wid, step_x, step_y):
    """Drags the bottom-right corner of a window's frame with the mouse, in eight steps."""
    x, y, w, h = frame_rect(wid)
    corner = (x + w - 2, y + h - 2)
    xdo("mousemove", *corner)
    time.sleep(0.2)
    xdo("mousedown", 1)
    for step in range(1, 9):
        xdo("mousemove", corner[0] + step_x * step, corner[1] + step_y * step)
        time.sleep(0.05)
    xdo("mouseup", 1)
    time.sleep(0.5)


def step_resize():
    main = main_window()
    width, height = geometry(main)
    xdo("windowsize", "--sync", main, 1000, 800)
    time.sleep(0.5)
    expect(geometry(main) == (1000, 800), "the window did not take 1000x800: %s" % (geometry(main),))
    screenshot("main-window-1000x800.png", main)
    xdo("windowsize", "--sync", main, 200, 150)
    time.sleep(0.5)
    small = geometry(main)
    expect(small[0] >= width and small[1] >= height,
           "the window shrank below its size without overlaps: %s" % (small,))
    xdo("windowsize", "--sync", main, width, height)


MISSING = os.path.join(WORK, "missing.img")
JUNK = os.path.join(WORK, "junk.img")
BIG = os.path.join(WORK, "big.img")

STEPS = [
    ("copy-rename", step_copy_rename),
    ("copy-summary", step_copy_summary),
    ("selector", step_selector),
    ("profiles", step_profiles),
    ("playlist", step_playlist),
    ("open-documents", step_open_documents),
    ("prepare", step_prepare),
    ("transfer-list", step_transfer_list),
    ("info", step_info),
    ("file-list", step_file_list),
    ("clean", step_clean),
    ("big-format", step_big_format),
    ("resize", step_resize),
    ("dialog-resize", step_dialog_resize),
]


def main():
    failures = []
    start_program()
    for name, step in STEPS:
        if ONLY and name not in ONLY and "all" not in ONLY:
            continue
        started = time.monotonic()
        try:
            step()
            print("PASS %-14s %5.1f s" % (name, time.monotonic() - started), flush=True)
        except StepFailed as failure:
            print("FAIL %-14s %s" % (name, failure), flush=True)
            screenshot("failure-%s.png" % name)
            failures.append(name)
            break
    if program and program.poll() is None:
        if not failures:
            # Leaving through Exit: the program must end by itself.
            main = main_window()
            click_control(main, "Exit")
            try:
                program.wait(STEP_LIMIT)
            except subprocess.TimeoutExpired:
                print("FAIL exit          the program did not end after Exit", flush=True)
                failures.append("exit")
        if program.poll() is None:
            program.terminate()
            program.wait(5)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
