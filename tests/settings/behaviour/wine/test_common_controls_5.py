"""Windows 2000 reads no application manifests, so there Mistvane's dialog gets
Common Controls 5.8 instead of the 6 that its manifest asks for. The Windows
2000 scenarios run again here, on a copy of Mistvane.exe whose manifest was
taken out under Wine, with their screenshots in a folder of their own."""

import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'support'))
import pe_image as pe  # noqa: E402
from mistvane import harness  # noqa: E402
from test_behaviour import WindowsTwoThousand  # noqa: E402,F401  (run again on the copy)

# The build's program and the copy, made before the tests run.
built = {}


def make_copy(folder):
    """Mistvane.exe without its manifest, in the folder."""
    with harness.WineSession('mistvane-strip') as s:
        path = s.copy_in(built['program'], r'C:\Strip')
        if s.fixture().strip_manifest(path) != 1:
            raise harness.HarnessError('Mistvane.exe held no manifest')
        return shutil.copy(s.unix_path(path), folder)


class CopyWithoutManifest(unittest.TestCase):
    def test_only_the_manifest_is_gone(self):
        resources = pe.read_image(built['program']).resources()
        self.assertIn((pe.RT_MANIFEST, 1, 0), resources)
        expected = {key: data for key, data in resources.items() if key[0] != pe.RT_MANIFEST}
        self.assertEqual(pe.read_image(built['copy']).resources(), expected)

    def test_windows_2000_loads_common_controls_5_for_the_copy_only(self):
        # Wine keeps Common Controls 6 among the side-by-side assemblies, 5.8 in
        # the system folder.
        rows = [('with its manifest', built['program'], r'C:\With', 'winsxs'),
                ('without', built['copy'], r'C:\Without', 'system32')]
        with harness.WineSession('mistvane-comctl32') as s:
            s.set_version('Mistvane.exe', 'win2k')
            f = s.fixture()
            for name, program, folder, system_folder in rows:
                with self.subTest(name):
                    pid = f.spawn(s.copy_in(program, folder), cwd=folder)
                    self.assertTrue(s.wait_for(
                        lambda: any(cls == '#32770' for _h, cls, _t in f.windows_of(pid)), 30))
                    comctl32 = [m for m in f.modules(pid)
                                if os.path.basename(m.replace('\\', '/')).lower() == 'comctl32.dll']
                    self.assertEqual(len(comctl32), 1, comctl32)
                    self.assertIn('\\%s\\' % system_folder, comctl32[0].lower())
                    f.kill(pid)


if __name__ == '__main__':
    built['program'] = harness.exe('Mistvane.exe')
    folder = tempfile.mkdtemp(prefix='common-controls-5-', dir=harness.WORK_DIR)
    try:
        built['copy'] = make_copy(folder)
        harness.replace_program('Mistvane.exe', built['copy'], 'common-controls-5')
        harness.run_tests()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
