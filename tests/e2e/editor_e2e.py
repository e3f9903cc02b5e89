#!/usr/bin/env python3
"""Opens the real editor in the standalone app and, through velk-host, as a hosted VST3, at every interface
size, and drives it with real X pointer and key events (xdotool): drags a knob, presses the foot switch,
A and B, opens and closes both panels, Alt-clicks a knob back to its default. Then it closes the window as a
user would and checks the state the app saved with `velk-host state --load`.

In the hosted editor it also walks the preset flows (open the browser, collapse a folder, load a preset from
the list, Shift+Right to the next one, save "Test", save over it, delete it) and the slot flows across two
instances in one velk-host (copy slot A's state in one, paste it into slot B of the other, reset that).
velk-host runs with --fatal-x-errors throughout, so an X error on the plug-in's connection ends it, as it
would end a GTK host.

    editor_e2e.py --host velk-host --vst3 VELK.vst3 --standalone VELK --screenshots DIR
                  [--only vst3|standalone|presets|slots] [--sizes 75,100,...] [--flow-sizes 100,200]
                  [--wait-scale N]

Needs X (it starts its own Xvfb when there is no display or the display is too small for 200 %), xdotool,
xwd and ImageMagick's convert. Screenshots of each run go to DIR: <app>-<percent>.png as it opened and
<app>-<percent>-driven.png before it was closed; presets-<percent>-browser/-collapsed/-overwrite/-delete.png
and slots-<percent>-menu/-menu-paste.png show the browser, the dialogs and the state menu open.
"""

import argparse
import os
import queue
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ET

EDITOR_SIZE = (512, 528)
PERCENTS = (75, 100, 150, 200)
FLOW_PERCENTS = (100, 200)      # the preset and slot flows: the smallest and the largest steps of the grid
TITLE_BAR = 26          # JUCE's own title bar (no native one, so no window manager is needed)
BORDER = 1
# 200 % plus the title bar, the standalone's notification bar and the room the size wrapper keeps free.
NEEDED_SCREEN = (1200, 1056 + TITLE_BAR + 30 + 2 + 72 + 40)
OWN_SCREEN = "1920x1400x24"
CONVERT = "/usr/bin/convert"   # ImageMagick itself, whatever else is on PATH
# Every wait for the programs under test is this many times its plain-build length (--wait-scale): a
# sanitizer build does the same work several times slower.
WAIT_SCALE = 1.0

# In the editor's own 512 x 528 space.
COMPRESSION_KNOB = (168, 152, 80, 80)
OUTPUT_KNOB = (264, 152, 80, 80)
FOOT_SWITCH = (232, 264, 48, 48)
SLOT_A = (386, 15, 34, 34)
SLOT_B = (420, 15, 34, 34)
SETTINGS_BUTTON = (462, 15, 34, 34)
LOGO = (16, 0, 128, 64)
LED = (176, 423, 56, 64)                 # lit while not bypassed
BACKGROUND_SPOT = (360, 500)             # plain background, below the output fader
INFO_PANEL_PATCH = (120, 84, 120, 56)    # inside the info panel, clear of the meters
SETTINGS_PANEL_PATCH = (272, 80, 200, 56)  # inside the settings panel, above the knobs
# Pointer travel, in the editor's own pixels, that sweeps a main knob's whole range. A drag moves the value
# by its travel from the press, whatever the path, so where a drag ends is known before it starts.
KNOB_DRAG_PIXELS = 500


class Failure(Exception):
    pass


def centre(box):
    x, y, w, h = box
    return (x + w / 2, y + h / 2)


def vst3_id(juce_id):
    """The number JUCE publishes a parameter under: its String::hashCode with the top bit cleared."""
    value = 0
    for ch in juce_id:
        value = (value * 31 + ord(ch)) & 0xFFFFFFFF
    return str(value & 0x7FFFFFFF)


def juce_base64(text):
    """MemoryBlock::fromBase64Encoding: "<size>.<chars>", six bits per character, least significant first."""
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    size, _, chars = text.strip().partition(".")
    size = int(size)
    bits = 0
    for i, ch in enumerate(chars):
        bits |= table.index(ch) << (6 * i)
    return (bits & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def crop_xwd(data, left, top, width, height):
    """RGB bytes of a rectangle of an xwd dump of a TrueColor window at 24 or 32 bits per pixel."""
    header = struct.unpack(">25I", data[:100])
    header_size, pixmap_format, image_w, image_h = header[0], header[2], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32) or left + width > image_w or top + height > image_h:
        raise Failure(f"unexpected xwd image: format {pixmap_format}, {bits_per_pixel} bits per pixel, "
                      f"{image_w}x{image_h} for a crop at {left},{top} of {width}x{height}")
    size = bits_per_pixel // 8
    start = header_size + 12 * ncolors
    pixels = bytearray()
    for row in range(top, top + height):
        offset = start + row * bytes_per_line + size * left
        pixels += data[offset:offset + size * width]
    if size == 4:
        # The unused fourth byte of each pixel: last in memory for LSBFirst (0), first for MSBFirst.
        del pixels[3 if byte_order == 0 else 0::4]
    return bytes(pixels)


def scaled(seconds):
    return seconds * WAIT_SCALE


def run(cmd, timeout=20, env=None):
    result = subprocess.run(cmd, capture_output=True, timeout=scaled(timeout), env=env)
    if result.returncode != 0:
        raise Failure(f"{' '.join(map(str, cmd))} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
    return result.stdout


def xdotool(*args, timeout=20):
    return run(["xdotool", *map(str, args)], timeout=timeout).decode()


def screen_size():
    try:
        w, h = xdotool("getdisplaygeometry", timeout=5).split()
        return int(w), int(h)
    except (Failure, subprocess.TimeoutExpired, ValueError):
        return None


def wait_until(condition, timeout, what):
    timeout = scaled(timeout)
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(0.05)


# ----------------------------------------------------------------------------------------------------------
class HostedParameters:
    """The plug-in's parameters as `velk-host state` prints them: id -> saved normalised value."""

    def __init__(self, host, vst3):
        self.host, self.vst3 = host, vst3
        self.default_texts = {}
        self.defaults = self.read(texts=self.default_texts)

    def read(self, chunk=None, texts=None):
        cmd = [self.host, "state", self.vst3] + (["--load", chunk] if chunk else [])
        values = {}
        for line in run(cmd, timeout=60).decode().splitlines():
            fields = line.split("\t")
            if fields[0] == "param":
                values[fields[2]] = float(fields[4])
                if texts is not None:
                    texts[fields[2]] = fields[6]
        if not values:
            raise Failure("velk-host state printed no parameters")
        return values


class AppRun:
    """One app at one size: started with a fresh home folder, found on screen, driven, closed."""

    def __init__(self, kind, percent, opts, parameters):
        self.kind, self.percent, self.opts, self.parameters = kind, percent, opts, parameters
        self.scale = percent / 100.0
        self.name = kind
        self.size = (EDITOR_SIZE[0] * percent // 100, EDITOR_SIZE[1] * percent // 100)
        self.home = tempfile.mkdtemp(prefix=f"velk-e2e-{kind}-{percent}-")
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"))
        self.lines = queue.Queue()
        self.log = []
        self.instances = 1
        self.values_by = {}         # velk-host's edit records: instance tag -> parameter id -> latest normalised value
        self.texts_by = {}          # ... and the latest text
        self.values, self.texts = self.values_by.setdefault("", {}), self.texts_by.setdefault("", {})
        self.views = {}             # instance tag -> (window, geometry, origin)
        self.pending = []
        self.process = None
        self.window = None
        self.origin = None

    # -- process ------------------------------------------------------------------------------------------
    def start(self):
        settings = os.path.join(self.home, ".config", "zarnok", "Rescale-VELK.settings")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n'
                    f'<PROPERTIES>\n  <VALUE name="percent" val="{self.percent}"/>\n</PROPERTIES>\n')

        if self.kind == "standalone":
            cmd, self.title = [self.opts.standalone], "^VELK$"
        else:
            self.chunk = os.path.join(self.home, "editor-chunk.bin")
            # As a GTK host, velk-host ends on an X error on the plug-in's connection.
            cmd, self.title = [self.opts.host, "editor", self.opts.vst3, "--save", self.chunk,
                               "--fatal-x-errors"], "^velk-host: VELK$"
            if self.instances > 1:
                cmd += ["--instances", str(self.instances)]

        self.process = subprocess.Popen(cmd, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        cwd=self.home)
        threading.Thread(target=self._read_output, daemon=True).start()

    def _read_output(self):
        for raw in self.process.stdout:
            line = raw.decode(errors="replace").rstrip("\n")
            # A debug build's X error handler reports each harmless X error; they only bury the records.
            if not line.startswith("ERROR: X returned"):
                self.log.append(line)
            fields = line.split("\t")
            if fields[0] == "edit" and len(fields) >= 5:
                tag = fields[5] if len(fields) > 5 else ""
                self.values_by.setdefault(tag, {})[fields[1]] = float(fields[3])
                self.texts_by.setdefault(tag, {})[fields[1]] = fields[4]
            self.lines.put(fields)

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait(scaled(10))
        shutil.rmtree(self.home, ignore_errors=True)

    def records(self, key, timeout, condition=lambda fields: True, what=None):
        """Waits for a record from velk-host that meets the condition; records of other kinds or for another
        instance stay for a later wait."""
        deadline = time.monotonic() + scaled(timeout)
        while True:
            while not self.lines.empty():
                self.pending.append(self.lines.get())
            for i, fields in enumerate(self.pending):
                if fields[0] == key and condition(fields[1:]):
                    del self.pending[i]
                    return fields[1:]
            if time.monotonic() > deadline:
                raise Failure(f"velk-host never reported {what or key}; output:\n" + "\n".join(self.log[-40:]))
            time.sleep(0.02)

    def wait_for_value(self, juce_id, condition, what):
        """Waits until velk-host has seen the parameter meet the condition. The script never takes a value from
        here as a reference: velk-host polls, and a slow editor can pause for any time in the middle of a
        gesture, so a value that merely stopped changing may be one the gesture was passing through."""
        pid = vst3_id(juce_id)

        def met():
            value = self.values.get(pid)
            return value is not None and condition(value)

        try:
            wait_until(met, 10, what)
        except Failure as failure:
            raise Failure(f"{failure}; output:\n" + "\n".join(self.log[-40:]))

    # -- window -------------------------------------------------------------------------------------------
    def find_window(self, tag=""):
        title = self.title if not tag else f"^velk-host: VELK \\({tag}\\)$"

        def search():
            if self.process.poll() is not None:
                raise Failure(f"{self.kind} exited early ({self.process.returncode}):\n" + "\n".join(self.log[-40:]))
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                                   capture_output=True, timeout=scaled(10))
            return found.stdout.split()[0].decode() if found.returncode == 0 and found.stdout.split() else None

        self.window = wait_until(search, 30, f"the {self.kind} window")

        # The size wrapper asks for the stored size as the editor opens; wait for the window to have it.
        def geometry():
            values = dict(re.findall(r"(\w+)=(\d+)", xdotool("getwindowgeometry", "--shell", self.window)))
            x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            return (x, y, w, h) if w == self.size[0] + 2 * BORDER else None

        x, y, w, h = wait_until(geometry, 15, f"the window to be {self.size[0] + 2 * BORDER} wide")
        self.window_geometry = (x, y, w, h)
        # The editor fills the bottom of the window inside its border; the standalone keeps a notification
        # bar between it and the title bar.
        self.origin = (x + BORDER, y + h - BORDER - self.size[1])

        if self.kind == "vst3":
            reported = self.records("editor", 10, lambda f: (int(f[2]), int(f[3])) == self.size
                                    and (not tag or f[4] == tag))
            if (int(reported[0]), int(reported[1])) != self.origin:
                raise Failure(f"editor reported at {reported[:2]}, the window puts it at {self.origin}")
        self.views[tag] = (self.window, self.window_geometry, self.origin)

    def use(self, tag):
        """Drives the window of one instance from now on: raised over the other, with the keyboard focus (a
        call-out box closes itself while its window has none)."""
        self.window, self.window_geometry, self.origin = self.views[tag]
        self.values, self.texts = self.values_by.setdefault(tag, {}), self.texts_by.setdefault(tag, {})
        xdotool("windowraise", self.window, "windowfocus", self.window)

    def to_screen(self, point):
        return (round(self.origin[0] + point[0] * self.scale), round(self.origin[1] + point[1] * self.scale))

    # -- pixels -------------------------------------------------------------------------------------------
    def grab(self, box=None, png=None):
        """The editor's pixels (or a part of it, in editor coordinates) as raw RGB bytes, or a PNG file."""
        wx, wy, ww, wh = self.window_geometry
        if box is None:
            x, y, w, h = 0, 0, self.size[0], self.size[1]
        else:
            x, y, w, h = (round(v * self.scale) for v in box)
        left, top = self.origin[0] - wx + x, self.origin[1] - wy + y
        xwd = run(["xwd", "-silent", "-id", self.window])

        if png:
            out = subprocess.run([CONVERT, "xwd:-", "-crop", f"{w}x{h}+{left}+{top}", "+repage", png],
                                 input=xwd, capture_output=True, timeout=scaled(30))
            if out.returncode != 0:
                raise Failure("convert failed: " + out.stderr.decode(errors="replace"))
            return None

        return crop_xwd(xwd, left, top, w, h)

    @staticmethod
    def difference(a, b):
        if len(a) != len(b) or not a:
            return 255.0
        return sum(abs(p - q) for p, q in zip(a, b)) / len(a)

    def wait_until_drawn(self):
        def drawn():
            pixels = self.grab((0, 0, 512, 64))
            return len(set(pixels[i:i + 3] for i in range(0, len(pixels), 3))) > 50
        wait_until(drawn, 15, "the editor to be drawn")

    def screenshot(self, suffix=""):
        os.makedirs(self.opts.screenshots, exist_ok=True)
        path = os.path.join(self.opts.screenshots, f"{self.name}-{self.percent}{suffix}.png")
        self.grab(png=path)
        size = run([CONVERT, path, "-format", "%w %h", "info:"]).decode().split()
        if tuple(map(int, size)) != self.size:
            raise Failure(f"{path} is {size}, expected {self.size}")

    # -- input --------------------------------------------------------------------------------------------
    def click(self, point, *, modifier=None, button=1):
        x, y = self.to_screen(point)
        keys_down = ["keydown", modifier] if modifier else []
        keys_up = ["keyup", modifier] if modifier else []
        xdotool("mousemove", x, y, *keys_down, "sleep", "0.05", "click", button, "sleep", "0.05", *keys_up)

    def drag(self, start, dy, steps=10):
        x, y = self.to_screen(start)
        args = ["mousemove", x, y, "sleep", "0.05", "mousedown", "1"]
        for i in range(1, steps + 1):
            args += ["sleep", "0.02", "mousemove", x, round(y + dy * self.scale * i / steps)]
        args += ["sleep", "0.05", "mouseup", "1"]
        xdotool(*args)

    def drag_knob(self, knob, juce_id, start, dy, what):
        """Drags a main knob dy editor pixels down (up when negative) from the normalised value start, and
        returns the value it ends at. A hosted editor is waited for until the host sees that value, which the
        knob reaches only once the editor has taken the whole drag."""
        end = min(1.0, max(0.0, start - dy / KNOB_DRAG_PIXELS))
        self.drag(centre(knob), dy)
        if self.kind == "vst3":
            self.wait_for_value(juce_id, lambda v: abs(v - end) < 1e-4, what)
        return end

    def move_away(self):
        """Parks the pointer on the plain background."""
        xdotool("mousemove", *self.to_screen(BACKGROUND_SPOT))

    @staticmethod
    def outwait_double_click():
        """Two clicks on one spot within JUCE's 400 ms would make a double click."""
        time.sleep(0.45)

    def settled_grab(self, patch, quiet=0.3):
        """The patch once it has not changed for `quiet` seconds (the bypass dimmer, for one, fades in over
        250 ms; a slow build may draw that fade in a few late steps, with two equal grabs between them)."""
        last = {"pixels": self.grab(patch), "since": time.monotonic()}

        def still():
            current = self.grab(patch)
            if self.difference(current, last["pixels"]) >= 1:
                last.update(pixels=current, since=time.monotonic())
                return None
            return current if time.monotonic() - last["since"] >= scaled(quiet) else None

        return wait_until(still, 5, "the editor to come to rest")

    def toggle_panel_and_check(self, patch, opener, closer, name):
        before = self.settled_grab(patch)
        opener()
        wait_until(lambda: self.difference(self.grab(patch), before) > 12, 5, f"the {name} panel to open")
        closer()
        wait_until(lambda: self.difference(self.grab(patch), before) < 4, 5, f"the {name} panel to close")

    def close_window(self):
        wx, wy, ww, wh = self.window_geometry
        # JUCE's close button: the right end of its title bar, 1.2 title-bar heights wide.
        xdotool("mousemove", wx + ww - BORDER - int(TITLE_BAR * 0.6), wy + BORDER + TITLE_BAR // 2,
                "sleep", "0.05", "click", "1")
        try:
            code = self.process.wait(scaled(30))
        except subprocess.TimeoutExpired:
            raise Failure(f"the {self.kind} did not exit after its close button was clicked")
        if code != 0:
            raise Failure(f"the {self.kind} exited with {code}:\n" + "\n".join(self.log[-40:]))

    # -- the script ---------------------------------------------------------------------------------------
    def drive(self):
        live = self.kind == "vst3"   # velk-host reports each parameter change as it happens
        defaults = self.parameters.defaults
        compression, output = vst3_id("velkCompression"), vst3_id("velkOutput")

        self.compression_end = self.drag_knob(COMPRESSION_KNOB, "velkCompression", defaults[compression], -100,
                                              "the Compression knob reaching the end of its drag")

        # Slot B starts as the state the plug-in was prepared with, slot A keeps the moved knob. (The
        # standalone has no audio device here, so it is never prepared and keeps to slot A.)
        self.click(centre(SLOT_B))
        if live:
            self.wait_for_value("velkCompression", lambda v: abs(v - defaults[compression]) < 1e-6,
                               "slot B bringing back the default Compression")
        self.click(centre(SLOT_A))
        if live:
            self.wait_for_value("velkCompression", lambda v: abs(v - self.compression_end) < 1e-4,
                                "slot A bringing back its Compression")

        led = self.grab(LED)
        self.click(centre(FOOT_SWITCH))
        if live:
            self.wait_for_value("bypassOn", lambda v: v > 0.5, "the foot switch turning bypass on")
        wait_until(lambda: self.difference(self.grab(LED), led) > 10, 5, "the LED to go out with the bypass")
        self.move_away()

        # The info panel closes on a click outside it, and on a second click on the logo; "+" toggles the
        # settings panel.
        logo, settings = centre(LOGO), centre(SETTINGS_BUTTON)
        self.toggle_panel_and_check(INFO_PANEL_PATCH, lambda: self.click(logo),
                                    lambda: self.click(BACKGROUND_SPOT), "info")
        self.outwait_double_click()
        self.toggle_panel_and_check(INFO_PANEL_PATCH, lambda: self.click(logo),
                                    lambda: (self.outwait_double_click(), self.click(logo)), "info")
        self.toggle_panel_and_check(SETTINGS_PANEL_PATCH, lambda: self.click(settings),
                                    lambda: (self.outwait_double_click(), self.click(settings)), "settings")

        # Alt-click resets a knob. A single click with Alt held, well apart from the drag before it, so
        # that a double click cannot be what resets it.
        self.drag_knob(OUTPUT_KNOB, "velkOutput", defaults[output], -80, "the Output knob reaching the end of its drag")
        self.outwait_double_click()
        self.click(centre(OUTPUT_KNOB), modifier="alt")
        if live:
            self.wait_for_value("velkOutput", lambda v: abs(v - defaults[output]) < 1e-6,
                               "Alt-click resetting the Output knob")
        self.move_away()

    def saved_chunk(self):
        if self.kind == "vst3":
            self.records("saved", 5)
            return self.chunk

        # The standalone keeps its plug-in's chunk in its settings file, in JUCE's base64.
        for folder, _, files in os.walk(self.home):
            if "VELK.settings" in files:
                with open(os.path.join(folder, "VELK.settings")) as f:
                    found = re.search(r'name="filterState" val="([^"]+)"', f.read())
                if found:
                    chunk = os.path.join(self.home, "standalone-chunk.bin")
                    with open(chunk, "wb") as out:
                        out.write(juce_base64(found.group(1)))
                    return chunk
        raise Failure("the standalone saved no filterState")

    def check_saved_state(self):
        saved = self.parameters.read(self.saved_chunk())
        defaults = self.parameters.defaults
        compression, output, bypass = (vst3_id(i) for i in ("velkCompression", "velkOutput", "bypassOn"))
        problems = []
        if abs(saved[compression] - self.compression_end) > 1e-4:
            problems.append(f"Compression {saved[compression]} is not where its drag ended, {self.compression_end}")
        if saved[bypass] < 0.5:
            problems.append(f"bypass is {saved[bypass]}, the foot switch should have turned it on")
        if abs(saved[output] - defaults[output]) > 1e-6:
            problems.append(f"Output {saved[output]} is not back at its default {defaults[output]} after Alt-click")
        if problems:
            raise Failure("; ".join(problems))

    def run(self):
        started = time.monotonic()
        try:
            self.start()
            self.find_window()
            self.wait_until_drawn()
            self.screenshot()
            self.drive()
            self.screenshot("-driven")
            self.close_window()
            self.check_saved_state()
        except Failure:
            # What the window looked like when it went wrong, for the person reading the failure.
            if self.origin is not None and self.process.poll() is None:
                try:
                    self.screenshot("-failed")
                except (Failure, subprocess.TimeoutExpired):
                    pass
            raise
        finally:
            self.stop()
        return time.monotonic() - started


# ----------------------------------------------------------------------------------------------------------
# The preset browser and the slot state menu, in the editor's own space.
PRESET_DISPLAY = (168, 15, 176, 34)
BROWSER_ORIGIN = (54, 55)
BROWSER_WIDTH = 406
BROWSER_ROW = 28
BROWSER_INSET = 4
BROWSER_ROWS_SHOWN = 14
BROWSER_PATCH = (70, 70, 370, 380)       # inside the open browser
DIALOG_PATCH = (136, 200, 240, 120)      # the middle of an embedded dialog
UNDER_DIALOG_PATCH = (60, 492, 90, 16)   # plain background, outside any dialog but under its dim
STATE_MENU_ROW = 32
STATE_MENU_TOP = 15 + 34 - 12            # the box hangs below the button, lifted a little
STATE_MENU_WIDTH = 160
STATE_MENU_ROWS = ("copy other", "copy state", "paste state", "reset")


def natural_key(text):
    """JUCE's natural order on lower-cased text: digit runs by value, other characters before letters."""
    key = []
    for part in re.split(r"(\d+)", text.lower()):
        if part.isdigit():
            key.append((2, int(part), ""))
        else:
            key.extend((1 if c.isalnum() else 0, 0, c) for c in part)
    return key


def shown_number(text):
    found = re.search(r"[-+]?\d+(?:\.\d+)?", text or "")
    return float(found.group(0)) if found else None


class PresetRun(AppRun):
    """Browses, loads, steps through, saves, overwrites and deletes presets in the hosted editor."""

    def __init__(self, percent, opts, parameters):
        super().__init__("vst3", percent, opts, parameters)
        self.name = "presets"
        self.collapsed = set()

    # -- the library as the browser lists it -------------------------------------------------------------
    @property
    def presets_root(self):
        return os.path.join(self.home, ".config", "zarnok", "VELK", "Presets")

    def preset_names(self):
        names = []
        for folder, _, files in os.walk(self.presets_root):
            for f in files:
                if f.endswith(".zar"):
                    rel = os.path.relpath(os.path.join(folder, f), self.presets_root)
                    names.append(rel[:-len(".zar")].replace(os.sep, "/"))
        return names

    def flat_list(self):
        return sorted(self.preset_names(), key=natural_key)

    def browser_rows(self):
        """The browser's rows as they show: folders (Factory first), their presets unless collapsed, actions."""
        by_folder = {}
        for name in self.preset_names():
            folder, _, leaf = name.partition("/")
            by_folder.setdefault(folder, []).append((leaf, name))
        folders = sorted(by_folder, key=natural_key)
        folders.sort(key=lambda f: f.lower() != "factory")
        rows = []
        for folder in folders:
            rows.append(("folder", folder))
            if folder not in self.collapsed:
                entries = sorted(by_folder[folder], key=lambda e: (not (folder.lower() == "factory" and e[0] == "Default"),
                                                                    natural_key(e[0])))
                rows += [("preset", name) for _, name in entries]
        return rows + [("separator", None), ("save", None), ("delete", None)]

    def top_row_for(self, rows, index):
        return max(0, min(index, len(rows) - BROWSER_ROWS_SHOWN))

    @staticmethod
    def row_point(shown_row):
        if not 0 <= shown_row < BROWSER_ROWS_SHOWN:
            raise Failure(f"row {shown_row} is outside the browser's {BROWSER_ROWS_SHOWN} rows")
        return (BROWSER_ORIGIN[0] + BROWSER_WIDTH / 2,
                BROWSER_ORIGIN[1] + BROWSER_INSET + BROWSER_ROW * shown_row + BROWSER_ROW / 2)

    def preset_value(self, name, juce_id):
        with open(os.path.join(self.presets_root, name + ".zar")) as f:
            found = re.search(rf'<PARAM id="{juce_id}" value="([^"]+)"', f.read())
        if not found:
            raise Failure(f"{name} keeps no {juce_id}")
        return float(found.group(1))

    def wait_for_shown(self, juce_id, value, what):
        """Waits until the parameter the host sees shows the value (its text, as the plug-in prints it)."""
        pid = vst3_id(juce_id)

        def shown():
            text = self.texts.get(pid, self.parameters.default_texts[pid])
            number = shown_number(text)
            return number is not None and abs(number - value) < 0.06

        try:
            wait_until(shown, 10, what)
        except Failure as failure:
            raise Failure(f"{failure}; output:\n" + "\n".join(self.log[-20:]))

    # -- the browser and dialogs on screen ----------------------------------------------------------------
    def changed_and_settled(self, patch, before, what):
        wait_until(lambda: self.difference(self.grab(patch), before) > 12, 5, what)
        return self.settled_grab(patch)

    def open_browser(self):
        before = self.settled_grab(BROWSER_PATCH)
        self.outwait_double_click()
        self.click(centre(PRESET_DISPLAY))
        self.changed_and_settled(BROWSER_PATCH, before, "the preset browser to open")
        rows = self.browser_rows()
        current = self.current_preset
        index = rows.index(("preset", current))
        top = self.top_row_for(rows, index - 1)
        return rows, top

    def to_bottom(self, rows, top):
        """Scrolls the list to its end with the wheel, so the action rows are in sight."""
        x, y = self.to_screen(self.row_point(6))
        before = self.grab(BROWSER_PATCH)
        bottom = self.top_row_for(rows, len(rows))
        xdotool("mousemove", x, y, "click", "--repeat", 12, "--delay", 20, 5)
        if bottom != top:
            self.changed_and_settled(BROWSER_PATCH, before, "the browser to scroll")
        return bottom

    def click_row(self, rows, top, row):
        self.click(self.row_point(rows.index(row) - top))

    def answer_dialog(self, before, what, screenshot=None):
        """Waits for an embedded dialog to open over the editor, then confirms it with Return."""
        self.wait_for_dim(f"the {what} dialog")
        dialog = self.changed_and_settled(DIALOG_PATCH, before, f"the {what} dialog")
        if screenshot:
            self.screenshot(screenshot)
        xdotool("key", "Return")
        return dialog

    def save_as(self, name, expect_overwrite):
        rows, top = self.open_browser()
        top = self.to_bottom(rows, top)
        dialog_before = self.grab(DIALOG_PATCH)
        self.click_row(rows, top, ("save", None))
        self.wait_for_dim("the Save Preset dialog")
        self.changed_and_settled(DIALOG_PATCH, dialog_before, "the Save Preset dialog")
        # The proposed name is selected: typing replaces it.
        xdotool("type", "--delay", 30, name)
        name_dialog = self.settled_grab(DIALOG_PATCH)
        xdotool("key", "Return")
        if expect_overwrite:
            self.answer_dialog(name_dialog, "Overwrite Preset", screenshot="-overwrite")
        self.wait_for_dialogs_to_go()

    # An open dialog dims the whole editor, and a closing one takes the clicks until it has gone, its dim
    # with it (a second dialog keeps the dim of the first). So the script sees the dim come before it
    # answers a dialog and go before it clicks again. A patch that merely stops changing is no sign: a
    # busy editor can draw nothing for longer than any settling time.
    def wait_for_dim(self, what):
        wait_until(lambda: self.difference(self.grab(UNDER_DIALOG_PATCH), self.undimmed) > 12, 5, what)

    def wait_for_dialogs_to_go(self):
        wait_until(lambda: self.difference(self.grab(UNDER_DIALOG_PATCH), self.undimmed) < 0.5, 10,
                   "the dim of the dialogs to go")

    # -- the script ---------------------------------------------------------------------------------------
    def drive(self):
        xdotool("windowfocus", self.window)
        self.current_preset = "Factory/Default"
        flat = self.flat_list()
        self.undimmed = self.settled_grab(UNDER_DIALOG_PATCH)

        rows, top = self.open_browser()
        if top != 0:
            raise Failure(f"the model puts Factory/Default at row {rows.index(('preset', 'Factory/Default'))}")
        self.screenshot("-browser")

        # Collapsing the first folder after Factory makes its header the top row; the rows below move up.
        folder = next(r for r in rows if r[0] == "folder" and r[1] != "Factory")
        before = self.grab(BROWSER_PATCH)
        self.click_row(rows, top, folder)
        self.collapsed.add(folder[1])
        top_index = rows.index(folder)
        rows = self.browser_rows()
        top = self.top_row_for(rows, top_index)
        self.changed_and_settled(BROWSER_PATCH, before, f"the {folder[1]} folder to collapse")
        self.screenshot("-collapsed")

        target = next(name for kind, name in rows if kind == "preset" and name.endswith("/Amp Booster"))
        self.click_row(rows, top, ("preset", target))
        self.current_preset = target
        self.wait_for_shown("velkOutput", self.preset_value(target, "velkOutput"), f"{target} to load")

        # Shift+Right: the next preset of the flat list, sorted by full name.
        following = flat[flat.index(target) + 1]
        if self.preset_value(following, "velkOutput") == self.preset_value(target, "velkOutput"):
            raise Failure(f"{target} and {following} have the same Output: the step would go unseen")
        self.move_away()
        xdotool("key", "shift+Right")
        self.current_preset = following
        self.wait_for_shown("velkOutput", self.preset_value(following, "velkOutput"), f"Shift+Right to load {following}")

        # Save "Test", change the Output, save over it: the file keeps the new Output.
        test_file = os.path.join(self.presets_root, "User", "Test.zar")
        self.save_as("Test", expect_overwrite=False)
        wait_until(lambda: os.path.isfile(test_file), 10, f"{test_file} to be written")
        self.current_preset = "User/Test"
        first = self.preset_value("User/Test", "velkOutput")

        output = vst3_id("velkOutput")
        self.move_away()
        self.drag_knob(OUTPUT_KNOB, "velkOutput", self.values[output], -60, "the Output knob reaching the end of its drag")
        self.save_as("Test", expect_overwrite=True)

        # The file must hold the Output the editor shows, which is no longer the first save's.
        def overwritten():
            saved, shown = self.preset_value("User/Test", "velkOutput"), shown_number(self.texts.get(output))
            return abs(saved - first) >= 0.06 and shown is not None and abs(saved - shown) < 0.06

        try:
            wait_until(overwritten, 10, "the overwrite")
        except Failure as failure:
            raise Failure(f"{failure}: the file keeps Output {self.preset_value('User/Test', 'velkOutput')}, the "
                          f"editor shows {self.texts.get(output)!r}, the first save had {first}")

        # Delete Current Preset: the file goes and the slot falls back to Factory/Default.
        rows, top = self.open_browser()
        top = self.to_bottom(rows, top)
        dialog_before = self.grab(DIALOG_PATCH)
        self.click_row(rows, top, ("delete", None))
        self.answer_dialog(dialog_before, "Delete Preset", screenshot="-delete")
        self.wait_for_dialogs_to_go()
        wait_until(lambda: not os.path.exists(test_file), 10, f"{test_file} to be deleted")
        self.current_preset = "Factory/Default"
        self.wait_for_shown("velkOutput", self.preset_value("Factory/Default", "velkOutput"), "Factory/Default to load")
        self.move_away()

    def check_saved_state(self):
        state = saved_xml(self.saved_chunk())
        if state.get("slotPresetA") != "Factory/Default":
            raise Failure(f"slot A was saved as {state.get('slotPresetA')!r}, not Factory/Default")


def saved_xml(chunk):
    """The plug-in's chunk: JUCE's copyXmlToBinary, a magic number and a size before the XML text."""
    with open(chunk, "rb") as f:
        data = f.read()
    if data[:4] != b"VC2!":
        raise Failure(f"{chunk} is not a JUCE XML chunk")
    size = struct.unpack("<I", data[4:8])[0]
    return ET.fromstring(data[8:8 + size].rstrip(b"\0").decode())


class SlotRun(AppRun):
    """Copies slot A of one instance, pastes it into slot B of a second in the same process, resets it."""

    def __init__(self, percent, opts, parameters):
        super().__init__("vst3", percent, opts, parameters)
        self.name = "slots"
        self.instances = 2

    def find_window(self):
        super().find_window("2")
        super().find_window("1")

    def menu_row(self, button, row):
        """The state menu hangs centred below its button, kept inside the editor."""
        x, y, w, h = button
        left = min(max(x + w / 2 - STATE_MENU_WIDTH / 2, 20), EDITOR_SIZE[0] - 20 - STATE_MENU_WIDTH)
        return (left + STATE_MENU_WIDTH / 2, STATE_MENU_TOP + STATE_MENU_ROW * STATE_MENU_ROWS.index(row) + STATE_MENU_ROW / 2)

    def menu_patch(self, button):
        x, y = self.menu_row(button, "copy other")
        return (x - 60, y - 10, 120, 100)

    def choose(self, button, row, screenshot=None):
        patch = self.menu_patch(button)
        before = self.settled_grab(patch)
        self.outwait_double_click()
        self.click(centre(button), button=3)
        wait_until(lambda: self.difference(self.grab(patch), before) > 12, 5, "the state menu to open")
        self.settled_grab(patch)
        if screenshot:
            self.screenshot(screenshot)
        self.click(self.menu_row(button, row))
        self.move_away()
        wait_until(lambda: self.difference(self.grab(patch), before) < 4, 5, "the state menu to close")

    def drive(self):
        defaults = self.parameters.defaults
        compression = vst3_id("velkCompression")

        self.use("1")
        self.compression_end = self.drag_knob(COMPRESSION_KNOB, "velkCompression", defaults[compression], -100,
                                              "the Compression knob reaching the end of its drag in the first instance")
        self.choose(SLOT_A, "copy state", screenshot="-menu")

        self.use("2")
        self.click(centre(SLOT_B))
        self.choose(SLOT_B, "paste state", screenshot="-menu-paste")
        self.wait_for_value("velkCompression", lambda v: abs(v - self.compression_end) < 1e-4,
                            "the pasted state reaching slot B of the second instance")
        self.choose(SLOT_B, "reset")
        self.wait_for_value("velkCompression", lambda v: abs(v - defaults[compression]) < 1e-6,
                            "Reset to default in slot B of the second instance")

    def check_saved_state(self):
        for tag in ("1", "2"):
            self.records("saved", 5, lambda f: f[-1] == tag, f"the saved chunk of instance {tag}")
        stem, ext = os.path.splitext(self.chunk)
        first, second = (self.parameters.read(f"{stem}-{tag}{ext}") for tag in ("1", "2"))
        defaults = self.parameters.defaults
        compression = vst3_id("velkCompression")
        problems = []
        if abs(first[compression] - self.compression_end) > 1e-4:
            problems.append(f"the first instance kept Compression {first[compression]}, not {self.compression_end}")
        if abs(second[compression] - defaults[compression]) > 1e-6:
            problems.append(f"the second instance kept Compression {second[compression]} after Reset to default")
        state = saved_xml(f"{stem}-2{ext}")
        if state.get("isStateA") != "0":
            problems.append("the second instance was not left on slot B")
        if problems:
            raise Failure("; ".join(problems))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--vst3", required=True)
    parser.add_argument("--standalone", required=True)
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("--only", choices=("standalone", "vst3", "presets", "slots"))
    parser.add_argument("--sizes", default=",".join(map(str, PERCENTS)))
    parser.add_argument("--flow-sizes", default=",".join(map(str, FLOW_PERCENTS)))
    parser.add_argument("--wait-scale", type=float, default=1.0)
    opts = parser.parse_args()
    global WAIT_SCALE
    WAIT_SCALE = opts.wait_scale
    for name in ("host", "vst3", "standalone", "screenshots"):
        setattr(opts, name, os.path.abspath(getattr(opts, name)))

    for tool in ("xdotool", "xwd", CONVERT):
        if shutil.which(tool) is None:
            print(f"missing {tool}: run scripts/setup.sh", file=sys.stderr)
            return 1

    # 200 % only fits a large screen: run on a private one when this display is missing or too small.
    size = screen_size() if os.environ.get("DISPLAY") else None
    if (size is None or size[0] < NEEDED_SCREEN[0] or size[1] < NEEDED_SCREEN[1]) and not os.environ.get("VELK_E2E_OWN_X"):
        print(f"display {os.environ.get('DISPLAY')} is {size}; starting a private {OWN_SCREEN} Xvfb", flush=True)
        env = dict(os.environ, VELK_E2E_OWN_X="1")
        return subprocess.call(["xvfb-run", "-a", "-s", f"-screen 0 {OWN_SCREEN}", sys.executable, *sys.argv], env=env)

    parameters = HostedParameters(opts.host, opts.vst3)
    kinds = (opts.only,) if opts.only else ("standalone", "vst3", "presets", "slots")
    percents = [int(p) for p in opts.sizes.split(",")]
    failures = 0
    started = time.monotonic()
    runs = {"standalone": lambda p: AppRun("standalone", p, opts, parameters),
            "vst3": lambda p: AppRun("vst3", p, opts, parameters),
            "presets": lambda p: PresetRun(p, opts, parameters),
            "slots": lambda p: SlotRun(p, opts, parameters)}

    for kind in kinds:
        sizes = percents if kind in ("standalone", "vst3") else [int(p) for p in opts.flow_sizes.split(",")]
        for percent in sizes:
            # Each run starts afresh (its own home, its own process). On a machine busy with other work an
            # X event can arrive later than the waits allow, so a failed run gets one more go; it fails the
            # test only when it fails twice, and the first failure is still printed.
            for attempt in (1, 2):
                try:
                    seconds = runs[kind](percent).run()
                    print(f"ok    {kind:10} {percent:3d} %  {seconds:5.1f} s", flush=True)
                    break
                except (Failure, subprocess.TimeoutExpired) as error:
                    if attempt == 2:
                        failures += 1
                    print(f"{'FAIL ' if attempt == 2 else 'retry'} {kind:10} {percent:3d} %  {error}", flush=True)

    print(f"{failures} failed, {time.monotonic() - started:.1f} s; screenshots in {opts.screenshots}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
