"""The conformance cases of the store, the opacity primitive, the windows and
controls and the named objects against Wine's registry, windows and objects."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


class ConformanceUnderWine(unittest.TestCase):
    def test_cases_pass_on_windows_xp(self):
        with harness.WineSession('conformance') as session:
            session.set_version('conformance.exe', 'winxp')
            process = session.start(harness.exe('conformance.exe'))
            output, _ = process.communicate(timeout=120)
            text = output.decode('utf-8', 'replace')
            print(text)
            self.assertEqual(process.returncode, 0, text)
            self.assertIn(' 0 failed', text)


if __name__ == '__main__':
    harness.run_tests()
