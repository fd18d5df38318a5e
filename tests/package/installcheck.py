"""What the install and the package tests share: where the build is, the files an install must hold, running
a program, and a small generated WAV file."""
import os
import shutil
import subprocess
import tempfile

BUILD_DIR = os.environ["SONVALE_BUILD_DIR"]
SOURCE_DIR = os.environ["SONVALE_SOURCE_DIR"]
VERSION = os.environ["SONVALE_VERSION"]
APP_ID = os.environ["SONVALE_APP_ID"]

# Every file an install holds below its prefix, besides the manual's pages; (path, executable).
LAYOUT = [
    ("bin/sonvale", True),
    ("bin/sonvale-cli", True),
    (f"share/applications/{APP_ID}.desktop", False),
    (f"share/metainfo/{APP_ID}.metainfo.xml", False),
    (f"share/icons/hicolor/scalable/apps/{APP_ID}.svg", False),
    ("share/man/man1/sonvale.1", False),
    ("share/man/man1/sonvale-cli.1", False),
    ("share/bash-completion/completions/sonvale-cli", False),
    ("share/sonvale/colorprofiles.xml", False),
    ("share/sonvale/manual/index.html", False),
]


def manual_pages():
    """The manual's files, relative to doc/manual: all of them are installed."""
    root = os.path.join(SOURCE_DIR, "doc", "manual")
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, name), root) for name in names]
    return sorted(found)


def run(args, **kwargs):
    """Runs a program; the result with its output as text. Never inherits a library path, so that what runs
    is what the install or the package holds."""
    env = dict(os.environ)
    env.pop("LD_LIBRARY_PATH", None)
    env.update(kwargs.pop("env", {}))
    return subprocess.run(args, capture_output=True, text=True, env=env, timeout=kwargs.pop("timeout", 300),
                          **kwargs)


class ScratchFolder:
    """A temporary folder removed at the end, with a short stereo WAV file made by sox."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="sonvale-pkg-")
        self.wav = os.path.join(self.path, "tone.wav")
        subprocess.run(["sox", "-n", "-r", "22050", "-c", "2", "-b", "16", self.wav, "synth", "0.5", "sine",
                        "440"], check=True)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def check_cli_runs(test, cli, scratch):
    """`sonvale-cli --version` and `sonvale-cli info` of the program `cli`, as a user runs them."""
    version = run([cli, "--version"])
    test.assertEqual(version.returncode, 0, version.stderr)
    test.assertEqual(version.stdout.strip(), f"sonvale-cli {VERSION}")
    info = run([cli, "info", scratch.wav], env={"TMPDIR": scratch.path})
    test.assertEqual(info.returncode, 0, info.stderr)
    for line in ("Format: WAV", "Sample Rate: 22050 Hz", "Channels: 2", "Duration: 00:00:00.500"):
        test.assertIn(line, info.stdout.splitlines())
