// Accessibility checks with axe-core (pinned in package-lock.json), for any
// browser test: inject axe into the page, run it, get its violations.
//
//   import { axeViolations, formatViolations } from './axe.mjs';
//   const v = await axeViolations(page);
//   check(v.length === 0, formatViolations(v));
//
// The rules are those of WCAG 2.0 and 2.1 at levels A and AA, and axe's best
// practices: a named bar (the level sites are held to) rather than whatever
// axe turns on by default, so that a new axe with new default rules changes
// no result until the pin is moved on purpose.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const kAxeScript = require.resolve('axe-core/axe.min.js');

export const kAxeTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];

// The violations of the page as it stands, from axe's run over the whole
// document (frames included when axe can reach them).
export async function axeViolations(page) {
  for (const frame of page.frames()) await inject(frame);
  return page.evaluate(async (tags) => {
    const results = await window.axe.run(document, { runOnly: { type: 'tag', values: tags } });
    return results.violations;
  }, kAxeTags);
}

const hasAxe = (frame) => frame.evaluate(() => typeof window.axe === 'object');

// Into every frame, so that axe sees the content of frames too. A page whose
// Content-Security-Policy refuses inline scripts (the console's) runs the
// script tag's text not; the same text evaluated by the driver is not a
// page script and passes.
async function inject(frame) {
  if (await hasAxe(frame)) return;
  await frame.addScriptTag({ path: kAxeScript }).catch(() => {});
  if (!(await hasAxe(frame))) await frame.evaluate(readFileSync(kAxeScript, 'utf8'));
  if (!(await hasAxe(frame))) throw new Error(`axe-core could not be put into ${frame.url()}`);
}

// One line per violated rule, with its impact and the elements it found.
export function formatViolations(violations) {
  return violations
    .map((v) => {
      const targets = v.nodes.map((n) => n.target.join(' ')).join(', ');
      return `${v.id} (${v.impact}): ${v.help} -- ${targets}`;
    })
    .join('\n');
}
