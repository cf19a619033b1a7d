#!/usr/bin/env node
// The `vexel` command of the npm package: runs the native executable that
// came in this platform's package with the same arguments, standard streams
// and exit status. Claude Code never runs this file: `vexel init` wires a copy
// of the executable itself, so no Node starts on a status-line refresh.
'use strict';

const { spawn } = require('node:child_process');
const os = require('node:os');
const path = require('node:path');
const manifest = require('../package.json');

const platform = `${process.platform}-${process.arch}`;
const platformPackage = `${manifest.name}-${platform}`;

function fail(line) {
  process.stderr.write(`vexel: ${line}\n`);
  process.exit(1);
}

if (!Object.prototype.hasOwnProperty.call(manifest.optionalDependencies || {}, platformPackage)) {
  fail(`${manifest.name} ${manifest.version} has no executable for ${platform}; ` +
       `build vexel from source: ${manifest.homepage}#build-from-source`);
}

let folder;
try {
  folder = path.dirname(require.resolve(`${platformPackage}/package.json`));
} catch {
  fail(`${platformPackage}, which holds the executable for ${platform}, is not installed; ` +
       `install ${manifest.name} again without omitting optional dependencies`);
}
const executable = path.join(folder, process.platform === 'win32' ? 'vexel.exe' : 'vexel');

const child = spawn(executable, process.argv.slice(2), { stdio: 'inherit' });

// A signal meant for the command reaches the executable; one typed at the
// terminal reaches both, and the executable decides what it does.
const forwarded = ['SIGINT', 'SIGTERM', 'SIGHUP', 'SIGQUIT'];
for (const signal of forwarded) process.on(signal, () => child.kill(signal));

child.on('error', (error) => fail(`could not start ${executable}: ${error.message}`));
child.on('exit', (code, signal) => {
  if (signal === null) process.exit(code);
  // Ended by a signal: so is this process, for whoever waits on it.
  for (const name of forwarded) process.removeAllListeners(name);
  process.kill(process.pid, signal);
  // A signal Node ignores (SIGPIPE) does not end it: the status a shell would show.
  process.exit(128 + (os.constants.signals[signal] || 0));
});
