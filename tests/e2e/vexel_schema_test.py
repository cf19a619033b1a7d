#!/usr/bin/python3
"""docs/vexel.schema.json against the presets and against vexel's own reader.

    python3 tests/e2e/vexel_schema_test.py [EMULATOR...] BUILT_VEXEL

(EMULATOR: what runs a cross build's vexel here, such as qemu-aarch64-static.)

Reads TOML with Python's tomllib and validates with Debian's python3-jsonschema,
as an editor with TOML support would. Each case is also loaded by the built
vexel, so the schema and the reader are seen to agree. (That every key the
reader knows is in the schema is checked from the reader's own tables, in
tests/config/config_toml_test.cpp.)
"""

import json
import subprocess
import sys
import tempfile
import tomllib
import unittest
from pathlib import Path

import jsonschema

REPO = Path(__file__).resolve().parents[2]
VEXEL = None  # set from the command line

SHOWS = '[vexel]\nlines = ["$vexel.model"]\n'

# (TOML document, accepted by the schema, loaded by vexel)
CASES = [
    (SHOWS, True, True),
    ('[vexel]\nlines = []\n', True, True),
    ('[vexel.cost]\nwarn_threshold = 80\ncritical_threshold = 95.5\n', True, True),
    ('[vexel.context_bar]\nwidth = 0\nfilled_char = "=="\nempty_char = ""\n', True, True),
    ('[vexel.account]\nlabels = { "Acme Corporation" = "work" }\n', True, True),
    ('[vexel.cost.total_duration]\nstyle = "dimmed"\n', True, True),
    ('[vexel.model]\nlabel = true\n', True, True),
    ('[vexel.usage_limits]\nttl = 0\n', True, True),
    ('[vexel]\nmodel.style = "bold"\ncontext_window.used_tokens = { invert_threshold = true }\n', True, True),
    ('[character]\nsuccess_symbol = ">"\n' + SHOWS, True, True),
    ('[vexel.pr]\nhyperlink = true\nstate_styles = { APPROVED = "green" }\n', True, True),
    ('[vexel.prompt_cache]\nwarn_threshold = 60\ncold_symbol = "cold"\n[vexel.thinking]\nformat = ""\n', True, True),
    ('[vexel.layout]\nwidth = 120\nmargin = 0\noverflow = "wrap"\npriority = { git_branch = -10 }\n', True, True),
    ('[vexel.sep]\ntext = " | "\nfrom_neighbours = true\n[vexel.sep.pipe]\nstyle = "dimmed"\n', True, True),
    ('[vexel.cost]\npriority = 10\n[vexel.cost.total_duration]\npriority = -1\n', True, True),
    # Wrong types and ranges: both refuse.
    ('[vexel]\nlines = "$vexel.model"\n', False, False),
    ('[vexel]\nlines = ["$vexel.model", 1]\n', False, False),
    ('[vexel]\nformat = 2024-01-01\n', False, False),
    ('vexel = 1\n', False, False),
    ('[vexel.model]\nlabel = "x"\n', False, False),
    ('[vexel.cost]\nstyle = 1\n', False, False),
    ('[vexel.cost]\nconversion_rate = "0.92"\n', False, False),
    ('[vexel.context_bar]\nwidth = -1\n', False, False),
    ('[vexel.context_bar]\nwidth = 4294967296\n', False, False),
    ('[vexel.usage_limits]\nttl = -5\n', False, False),
    ('[vexel.usage_limits]\nshow_per_model = "yes"\n', False, False),
    ('[vexel.account]\nlabels = { "Acme" = 1 }\n', False, False),
    ('[vexel.peak_usage]\nstart_hour = "7"\n', False, False),
    ('[vexel.pr]\nstate_styles = { APPROVED = 1 }\n', False, False),
    ('[vexel.prompt_cache]\ncritical_threshold = "15"\n', False, False),
    ('[vexel.fast_mode]\nsymbol = true\n', False, False),
    ('[vexel.context_window.used_tokens]\ninvert_threshold = 1\n', False, False),
    ('[vexel.cost.total_duration]\n[vexel.cost.total_duration_ms]\n', False, False),
    ('[vexel.layout]\nwidth = true\n', False, False),
    ('[vexel.model]\npriority = 1.5\n', False, False),
    ('[vexel.layout]\npriority = { git_branch = "high" }\n', False, False),
    ('[vexel.sep.pipe]\ntext = 1\n', False, False),
    # The schema is stricter where vexel loads a value but makes nothing of it.
    ('[vexel.peak_usage]\nend_hour = 30\n', False, True),
    ('[vexel.modle]\nstyle = "bold"\n', False, True),
    ('[vexel.layout]\nwidth = "full"\noverflow = "squeeze"\n', False, True),
]


class Schema(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        schema = json.loads((REPO / "docs" / "vexel.schema.json").read_text(encoding="utf-8"))
        jsonschema.Draft7Validator.check_schema(schema)
        cls.validator = jsonschema.Draft7Validator(schema)

    def errors(self, document):
        return [error.message for error in self.validator.iter_errors(document)]

    def test_every_preset_validates_in_both_forms(self):
        presets = sorted((REPO / "examples").glob("*.toml"))
        self.assertGreaterEqual(len(presets), 5)
        for path in presets:
            document = tomllib.loads(path.read_text(encoding="utf-8"))
            with self.subTest(path.name):
                self.assertEqual(self.errors(document), [])
                # The same keys at the top level: a wrapper-free vexel.toml.
                self.assertEqual(self.errors(document["vexel"]), [])

    def test_the_wrapper_free_form_follows_the_same_types(self):
        # Not the misspelt table: at the top level of a file other tools' keys are allowed.
        for text, schema_accepts, vexel_loads in CASES:
            document = tomllib.loads(text)
            if set(document) == {"vexel"} and isinstance(document["vexel"], dict) and schema_accepts == vexel_loads:
                with self.subTest(text):
                    self.assertEqual(self.errors(document["vexel"]) == [], schema_accepts)

    def test_the_schema_and_the_reader_agree(self):
        session = (REPO / "examples" / "session.json").read_bytes()
        with tempfile.TemporaryDirectory(prefix="vexel-schema-") as folder:
            config = Path(folder) / "starship.toml"
            for text, schema_accepts, vexel_loads in CASES:
                with self.subTest(text):
                    self.assertEqual(self.errors(tomllib.loads(text)) == [], schema_accepts)
                    config.write_text(text, encoding="utf-8")
                    run = subprocess.run(VEXEL + ["--config", str(config)], input=session, capture_output=True,
                                         env={"PATH": "/usr/bin:/bin"}, check=False)
                    self.assertEqual(run.returncode == 0, vexel_loads, run.stderr.decode())


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    VEXEL = sys.argv[1:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
