"""`cmake --install` into a temporary prefix: the layout a Linux desktop expects, the desktop entry and the
AppStream metadata as their validators see them, manual pages that cover what `sonvale-cli --help` lists,
bash completion, and installed programs that run from the prefix alone."""
import configparser
import filecmp
import os
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(__file__))
from installcheck import APP_ID, BUILD_DIR, LAYOUT, SOURCE_DIR, VERSION, ScratchFolder, check_cli_runs, \
    manual_pages, run  # noqa: E402


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = ScratchFolder()
        cls.prefix = os.path.join(cls.scratch.path, "prefix")
        done = run([os.environ["CMAKE_COMMAND"], "--install", BUILD_DIR, "--prefix", cls.prefix])
        if done.returncode != 0:
            raise RuntimeError("cmake --install failed:\n" + done.stdout + done.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.remove()

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def desktop_entry(self):
        entry = configparser.ConfigParser(interpolation=None, delimiters=("=",))
        entry.optionxform = str
        entry.read(self.path(f"share/applications/{APP_ID}.desktop"), encoding="utf-8")
        return entry["Desktop Entry"]

    def cli_help(self):
        shown = run([self.path("bin/sonvale-cli"), "--help"])
        self.assertEqual(shown.returncode, 0)
        return shown.stdout

    def test_every_file_is_in_its_place(self):
        for relative, executable in LAYOUT:
            with self.subTest(relative):
                self.assertTrue(os.path.isfile(self.path(relative)))
                self.assertEqual(os.access(self.path(relative), os.X_OK), executable)
        # The manual whole, and the data as the sources have it.
        for page in manual_pages():
            with self.subTest(page):
                self.assertTrue(filecmp.cmp(os.path.join(SOURCE_DIR, "doc", "manual", page),
                                            self.path(os.path.join("share/sonvale/manual", page)), shallow=False))
        self.assertTrue(filecmp.cmp(os.path.join(SOURCE_DIR, "data", "colorprofiles.xml"),
                                    self.path("share/sonvale/colorprofiles.xml"), shallow=False))
        self.assertTrue(filecmp.cmp(os.path.join(SOURCE_DIR, "src/ui/icons/svg/sonvale.svg"),
                                    self.path(f"share/icons/hicolor/scalable/apps/{APP_ID}.svg"), shallow=False))

    def test_validators_accept_the_desktop_entry_and_the_metadata(self):
        desktop = run(["desktop-file-validate", self.path(f"share/applications/{APP_ID}.desktop")])
        self.assertEqual(desktop.returncode, 0, desktop.stdout + desktop.stderr)
        self.assertEqual(desktop.stdout + desktop.stderr, "", "warnings and hints count as faults")
        appstream = run(["appstreamcli", "validate", "--no-net", self.path(f"share/metainfo/{APP_ID}.metainfo.xml")])
        self.assertEqual(appstream.returncode, 0, appstream.stdout + appstream.stderr)

    def test_desktop_entry_and_metadata_name_what_is_installed(self):
        entry = self.desktop_entry()
        self.assertEqual(entry["Exec"].split()[0], "sonvale")
        self.assertTrue(os.access(self.path(os.path.join("bin", entry["Exec"].split()[0])), os.X_OK))
        self.assertIn(entry["Exec"].split()[1], ("%F", "%U"), "every chosen file is handed over")
        self.assertTrue(os.path.isfile(self.path(f"share/icons/hicolor/scalable/apps/{entry['Icon']}.svg")))
        ET.parse(self.path(f"share/icons/hicolor/scalable/apps/{entry['Icon']}.svg"))
        metainfo = ET.parse(self.path(f"share/metainfo/{APP_ID}.metainfo.xml")).getroot()
        self.assertEqual(metainfo.findtext("id"), APP_ID)
        self.assertEqual(metainfo.findtext("launchable"), f"{APP_ID}.desktop")
        self.assertEqual(metainfo.find("content_rating").get("type"), "oars-1.1")
        # The newest release is the version the programs report.
        self.assertEqual(metainfo.find("releases/release").get("version"), VERSION)
        self.assertRegex(metainfo.find("releases/release").get("date"), r"^\d{4}-\d\d-\d\d$")

    def test_manual_pages_format_cleanly_and_cover_the_command_line(self):
        for page in ("sonvale.1", "sonvale-cli.1"):
            with self.subTest(page):
                groff = run(["groff", "-man", "-Tutf8", "-ww", "-z", self.path(f"share/man/man1/{page}")])
                self.assertEqual(groff.returncode, 0)
                self.assertEqual(groff.stderr, "", "groff warns")
                with open(self.path(f"share/man/man1/{page}"), encoding="utf-8") as f:
                    self.assertRegex(f.readline(), rf'^\.TH {page[:-2].upper()} 1 "[^"]+" "[^"]*{re.escape(VERSION)}"')
        with open(self.path("share/man/man1/sonvale-cli.1"), encoding="utf-8") as f:
            text = f.read().replace("\\-", "-")
        text = re.sub(r"\\f[BIRP]", "", text)
        shown = self.cli_help()
        commands = re.findall(r"^  ([a-z]+)\b", shown.split("Commands:")[1].split("\n\n")[0], re.M)
        self.assertGreaterEqual(len(commands), 4)
        for command in commands:
            self.assertRegex(text, rf"\.B[I]? \"?{command}\b", f"command {command}")
        for option in sorted(set(re.findall(r"(?<![\w-])(--?[a-z][a-z0-9-]*)", shown))):
            self.assertRegex(text, rf"(?<![\w-]){re.escape(option)}(?![\w-])", f"option {option}")

    def test_installed_programs_run_from_the_prefix(self):
        check_cli_runs(self, self.path("bin/sonvale-cli"), self.scratch)
        # Nothing points back into the build tree: no run path of its own, no library of the project.
        for program in ("bin/sonvale", "bin/sonvale-cli"):
            dynamic = run(["readelf", "-d", self.path(program)]).stdout
            self.assertNotIn(BUILD_DIR, dynamic)
            self.assertNotRegex(dynamic, r"\((RPATH|RUNPATH)\)")
            self.assertNotIn("sonvale", "".join(re.findall(r"Shared library: \[(.*)\]", dynamic)))

    def complete(self, line):
        """The words bash completion offers for the command line `line` (completing its last word)."""
        script = f"""
            source {self.path('share/bash-completion/completions/sonvale-cli')}
            COMP_LINE='{line}'; COMP_POINT=${{#COMP_LINE}}
            read -ra COMP_WORDS <<<"$COMP_LINE"
            [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')
            COMP_CWORD=$((${{#COMP_WORDS[@]}} - 1))
            _sonvale_cli
            printf '%s\\n' "${{COMPREPLY[@]}}"
        """
        done = run(["bash", "--norc", "-c", script], cwd=self.scratch.path,
                   env={"PATH": os.path.join(self.prefix, "bin") + os.pathsep + os.environ["PATH"]})
        self.assertEqual(done.returncode, 0, done.stderr)
        return [word for word in done.stdout.splitlines() if word]

    def test_bash_completion_offers_commands_options_values_and_files(self):
        cases = [
            ("sonvale-cli ", {"info", "process", "split", "spectrum", "play", "devices", "record", "--help",
                              "--version"}),
            ("sonvale-cli sp", {"split", "spectrum"}),
            ("sonvale-cli process tone.wav --no", {"--normalize", "--non-subset", "--no-tags"}),
            ("sonvale-cli process tone.wav --wma", {"--wma-codec"}),
            ("sonvale-cli process tone.wav --filter ", {"lowpass", "highpass", "bandpass", "bandstop", "peak",
                                                        "lowshelf", "highshelf"}),
            ("sonvale-cli process tone.wav --paste m", {"mix"}),
            ("sonvale-cli spectrum tone.wav --window Black", {"Blackman", "BlackmanHarris"}),
            ("sonvale-cli info to", {"tone.wav"}),
            ("sonvale-cli process tone.wav -o ", {"tone.wav", "prefix"}),
        ]
        for line, expected in cases:
            with self.subTest(line):
                self.assertEqual(set(self.complete(line)), expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
