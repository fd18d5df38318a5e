"""The Debian package: CPack builds it, its Depends name the package of every library the programs link, it
holds the install layout below /usr, and unpacked into a scratch root (`dpkg -x`) its sonvale-cli runs."""
import glob
import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from installcheck import BUILD_DIR, LAYOUT, VERSION, ScratchFolder, check_cli_runs, manual_pages, run  # noqa: E402


def library_package(soname):
    """The Debian package that holds the shared library `soname` on this system, or None."""
    cache = run(["ldconfig", "-p"]).stdout
    for path in re.findall(rf"^\s+{re.escape(soname)} \(.*\) => (.+)$", cache, re.M):
        for candidate in (path, os.path.realpath(path)):
            owner = run(["dpkg-query", "-S", candidate])
            if owner.returncode == 0:
                return owner.stdout.split(":")[0].strip()
    return None


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = ScratchFolder()
        out = os.path.join(cls.scratch.path, "out")
        started = time.monotonic()
        done = run([os.environ["CPACK_COMMAND"], "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
                    "-B", out], timeout=1200)
        # The time goes to the log, for whoever wonders what the test costs; it decides nothing.
        print(f"cpack took {time.monotonic() - started:.1f} s", file=sys.stderr)
        if done.returncode != 0:
            raise RuntimeError("cpack failed:\n" + done.stdout + done.stderr)
        debs = glob.glob(os.path.join(out, "*.deb"))
        if len(debs) != 1:
            raise RuntimeError(f"cpack made {debs}")
        cls.deb = debs[0]
        cls.root = os.path.join(cls.scratch.path, "root")
        unpacked = run(["dpkg-deb", "-x", cls.deb, cls.root])
        if unpacked.returncode != 0:
            raise RuntimeError(unpacked.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.remove()

    def field(self, name):
        shown = run(["dpkg-deb", "-f", self.deb, name])
        self.assertEqual(shown.returncode, 0, shown.stderr)
        return shown.stdout.strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "sonvale")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), run(["dpkg", "--print-architecture"]).stdout.strip())
        self.assertEqual(self.field("Section"), "sound")
        self.assertTrue(self.field("Description"))

    def test_depends_names_the_package_of_every_linked_library(self):
        depends = {re.split(r"[\s(]", alternative.strip())[0]
                   for entry in self.field("Depends").split(",") for alternative in entry.split("|")}
        # Loaded as a plug-in for the SVG command icons, so no linker step finds it.
        self.assertIn("libqt6svg6", depends)
        for program in ("usr/bin/sonvale", "usr/bin/sonvale-cli"):
            needed = re.findall(r"Shared library: \[(.*)\]", run(["readelf", "-d", os.path.join(self.root, program)]).stdout)
            self.assertTrue(needed)
            for soname in needed:
                with self.subTest(program=program, library=soname):
                    package = library_package(soname)
                    self.assertIsNotNone(package, "not found on this system")
                    self.assertIn(package, depends)

    def test_holds_the_install_layout_below_usr(self):
        for relative, executable in LAYOUT:
            with self.subTest(relative):
                path = os.path.join(self.root, "usr", relative)
                self.assertTrue(os.path.isfile(path))
                self.assertEqual(os.access(path, os.X_OK), executable)
        for page in manual_pages():
            self.assertTrue(os.path.isfile(os.path.join(self.root, "usr/share/sonvale/manual", page)), page)
        # Nothing outside /usr, and the programs without their debug information.
        self.assertEqual(os.listdir(self.root), ["usr"])
        for program in ("usr/bin/sonvale", "usr/bin/sonvale-cli"):
            self.assertNotIn(".debug_info", run(["readelf", "-S", os.path.join(self.root, program)]).stdout)

    def test_unpacked_cli_runs(self):
        check_cli_runs(self, os.path.join(self.root, "usr/bin/sonvale-cli"), self.scratch)


if __name__ == "__main__":
    unittest.main(verbosity=2)
