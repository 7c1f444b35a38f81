#!/usr/bin/env python3
"""The layer check over a small tree of its own: what passes and each kind of break it reports."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check_layers.py")

PAGE = """# Architecture

The layers, from the bottom up (a folder includes only from folders below it):

1. `common`
2. `widgets` (Qt only)
3. `pargen`
4. `broker`
5. `shell` (Qt only)

Each folder has its own CMakeLists.txt.
2. `notalayer` (a numbered line after the list ends)
"""

CLEAN = {
    "common/text.h": "#pragma once\n",
    "common/text.cpp": '#include "common/text.h"\n#include <string>\n',
    "widgets/frame.h": '#include "common/text.h"\n',
    "pargen/fields.h": '#include "common/text.h"\n#include "common/build_config.h"\n',
    "pargen/gui/dialog.cpp": '#include "pargen/fields.h"\n#include "widgets/frame.h"\n',
    "broker/test.cpp": '#include "pargen/fields.h"\n',
    "broker/gui/tools.cpp": '#include "pargen/gui/dialog.h"\n#include "broker/test.h"\n',
    "shell/main.cpp": '#include "broker/gui/tools.h"\n  #  include "widgets/frame.h"\n',
}


class CheckLayersTest(unittest.TestCase):
    def run_checker(self, files, page=PAGE):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "ARCHITECTURE.md"), "w", encoding="utf-8") as f:
                f.write(page)
            for path, text in files.items():
                full = os.path.join(root, "src", path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as f:
                    f.write(text)
            done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_includes_down_the_order_pass(self):
        code, out = self.run_checker(CLEAN)
        self.assertEqual(code, 0, out)

    def test_each_break_is_reported_with_its_file_and_line(self):
        cases = [
            ("an include from a higher folder",
             {"pargen/fields.cpp": '#include "common/text.h"\n#include "broker/test.h"\n'},
             'src/pargen/fields.cpp:2: includes "broker/test.h", from broker above pargen'),
            ("a shared widget from the shell",
             {"widgets/frame.cpp": '#include "shell/main_window.h"\n'},
             'src/widgets/frame.cpp:1: includes "shell/main_window.h", from shell above widgets'),
            ("a core file that includes Qt code below it",
             {"broker/report.cpp": '#include "pargen/gui/dialog.h"\n'},
             'src/broker/report.cpp:1: includes "pargen/gui/dialog.h": Qt code in a core file'),
            ("a core file that includes a shared widget",
             {"pargen/rows.cpp": '#include "widgets/frame.h"\n'},
             'src/pargen/rows.cpp:1: includes "widgets/frame.h": Qt code in a core file'),
            ("a folder the order does not name",
             {"notalayer/x.cpp": '#include "common/text.h"\n'},
             "src/notalayer/: a folder the layer order of docs/ARCHITECTURE.md does not name"),
            ("files that include each other",
             {"common/a.h": '#include "common/b.h"\n', "common/b.h": '#include "common/c.h"\n',
              "common/c.h": '#include "common/a.h"\n'},
             "a circle: src/common/a.h -> src/common/b.h -> src/common/c.h -> src/common/a.h"),
        ]
        for name, extra, expected in cases:
            with self.subTest(name):
                code, out = self.run_checker({**CLEAN, **extra})
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)
                self.assertEqual(len([line for line in out.splitlines() if line.startswith("src/") or "circle" in line]),
                                 1, out)

    def test_a_page_without_the_order_fails(self):
        code, out = self.run_checker(CLEAN, page="# Architecture\n\nNo layers here.\n")
        self.assertEqual(code, 1)
        self.assertIn("no numbered list of layers", out)


if __name__ == "__main__":
    unittest.main()
