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


def package_depends(packages):
    """The packages that the installed `packages` depend on directly, asked of dpkg once."""
    shown = run(["dpkg-query", "-W", "-f", "${Depends}\n"] + packages).stdout
    return {re.split(r"[\s(:]", alternative.strip())[0]
            for line in shown.splitlines() for entry in line.split(",") for alternative in entry.split("|")
            if alternative.strip()}


def library_packages(sonames):
    """The Debian package that holds each shared library of `sonames` on this system (None where none does),
    asked of dpkg once: each question reads dpkg's whole file database."""
    cache = run(["ldconfig", "-p"]).stdout
    paths = {}
    for soname in sonames:
        for path in re.findall(rf"^\s+{re.escape(soname)} \(.*\) => (.+)$", cache, re.M):
            paths.setdefault(soname, set()).update({path, os.path.realpath(path)})
    owners = {}
    every_path = sorted(set().union(*paths.values())) if paths else []
    for line in run(["dpkg-query", "-S"] + every_path).stdout.splitlines():
        package, _, path = line.partition(": ")
        owners[path.strip()] = package.split(":")[0].strip()
    return {soname: next((owners[p] for p in sorted(paths.get(soname, ())) if p in owners), None)
            for soname in sonames}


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
        needed = {}
        for program in ("usr/bin/sonvale", "usr/bin/sonvale-cli"):
            dynamic = run(["readelf", "-d", os.path.join(self.root, program)]).stdout
            needed[program] = re.findall(r"Shared library: \[(.*)\]", dynamic)
            self.assertTrue(needed[program])
        packages = library_packages(sorted(set(sum(needed.values(), []))))
        # A library may live in a package that the one its shlibs file names depends on (libtag1v5 pulls in
        # libtag1v5-vanilla, which holds libtag.so.1).
        pulled_in = package_depends(sorted(depends))
        for program, sonames in needed.items():
            for soname in sonames:
                with self.subTest(program=program, library=soname):
                    self.assertIsNotNone(packages[soname], "not found on this system")
                    self.assertTrue(packages[soname] in depends | pulled_in,
                                    f"{packages[soname]} is not in Depends, nor needed by a package there")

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
