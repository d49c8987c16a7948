"""The main job as a new user meets it: scripts/run.sh ends by running
scripts/main_job.py, and that job, run without a display, runs to its end and
prints Deriza's exit code, two: both targets made."""

import os
import re
import shlex
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, '..', '..'))
MAIN_JOB = os.path.join('scripts', 'main_job.py')
RUN_SH = os.path.join(ROOT, 'scripts', 'run.sh')
# The pictures and two Wine sessions, on a loaded machine.
JOB_SECONDS = 480
DERIZA_CODE = re.compile(r'^Deriza exit code \(successful applications\): (\S+)$', re.M)


def last_command(script):
    """The script's last line that is neither blank nor a comment, in words."""
    with open(script) as f:
        lines = [line.strip() for line in f]
    return shlex.split([line for line in lines if line and not line.startswith('#')][-1])


class MainJob(unittest.TestCase):
    def test_run_sh_ends_by_running_the_main_job(self):
        self.assertEqual(last_command(RUN_SH), ['exec', 'python3', MAIN_JOB])

    def test_headless_it_ends_with_derizas_count_of_both_targets(self):
        env = dict(os.environ)
        env.pop('DISPLAY', None)
        job = subprocess.run([sys.executable, MAIN_JOB], cwd=ROOT, env=env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=JOB_SECONDS, check=False)
        output = job.stdout.decode('utf-8', 'replace')
        print(output)
        self.assertEqual(job.returncode, 0, 'the main job exited %d' % job.returncode)
        self.assertEqual(DERIZA_CODE.findall(output), ['2'])


if __name__ == '__main__':
    unittest.main(verbosity=2)
