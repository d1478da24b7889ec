// The Windows build of the plugin under Wine, as the Stream Deck application would start it: one
// program, given the Wine session's TMPDIR (the rig gives its children a private one, and Wine
// finds its server through TMPDIR). Only inside tests/windows/run-under-wine.sh, which sets up
// the prefix, the session and WINE_TMPDIR.

import { chmodSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const quote = (text) => `'${text.replaceAll("'", "'\\''")}'`;

// Writes into FOLDER a script that runs BUNDLE/lumetra-plugin.exe with its arguments, and returns
// its path. Wine itself may print "wine client error:<thread>:" as a thread that waits on its
// server is torn down at the end: that line is Wine's and is dropped.
export function winePlugin(bundle, folder) {
    const wineTmp = process.env.WINE_TMPDIR;
    if (!wineTmp) throw new Error('--wine runs only inside tests/windows/run-under-wine.sh');
    const script = join(folder, 'lumetra-plugin');
    writeFileSync(script, [
        '#!/usr/bin/env bash',
        "exec 2> >(grep --line-buffered -v '^wine client error:[0-9a-f]*:' >&2)",
        `TMPDIR=${quote(wineTmp)} exec /usr/lib/wine/wine64 ${quote(join(bundle, 'lumetra-plugin.exe'))} "$@"`,
        '',
    ].join('\n'));
    chmodSync(script, 0o755);
    return script;
}
