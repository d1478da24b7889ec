// Where things are in the repository, seen from the browser tests.

import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const BUNDLE = path.join(ROOT, 'package/com.korvane.lumetra.sdPlugin');
export const INSPECTOR_URL = pathToFileURL(path.join(BUNDLE, 'inspector/inspector.html')).href;

// Screenshots are kept for people to look at; the folder is ignored by git.
export function artifact(name) {
    const folder = path.join(ROOT, 'test-artifacts/browser');
    mkdirSync(folder, { recursive: true });
    return path.join(folder, name);
}
