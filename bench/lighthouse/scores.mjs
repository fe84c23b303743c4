// The table of bench/lighthouse/run from Lighthouse's JSON reports.
//   node scores.mjs FOLDER NAME...   reads FOLDER/report-NAME.json
// Exits 1 when a score is below 95 or an accessibility audit failed.
import { readFileSync } from 'node:fs';
import path from 'node:path';

const kLowest = 95;
const kCategories = [
  ['performance', 'Performance'],
  ['accessibility', 'Accessibility'],
  ['best-practices', 'Best Practices'],
  ['seo', 'SEO'],
];

const [folder, ...names] = process.argv.slice(2);
let failed = false;
const rows = [];
const problems = [];
for (const name of names) {
  const report = JSON.parse(readFileSync(path.join(folder, `report-${name}.json`), 'utf8'));
  const url = new URL(report.finalDisplayedUrl);
  const row = { page: name, url: url.pathname + url.search };
  for (const [id, title] of kCategories) {
    const category = report.categories[id];
    if (!category) continue;
    const score = Math.round(category.score * 100);
    row[title] = score;
    if (score < kLowest) failed = true;
    // Every audit of the category that counts and did not pass in full.
    for (const ref of category.auditRefs) {
      const audit = report.audits[ref.id];
      if (audit.score === null || audit.score >= 1) continue;
      // Audits without weight (diagnostics) move no score.
      if (id !== 'accessibility' && ref.weight === 0) continue;
      if (!['binary', 'numeric', 'metricSavings'].includes(audit.scoreDisplayMode)) continue;
      if (id === 'accessibility') failed = true;
      problems.push(`${name} ${title}: ${ref.id} (${audit.score}) ${audit.title}` +
                    (audit.displayValue ? ` - ${audit.displayValue}` : ''));
    }
  }
  rows.push(row);
}

const columns = ['page', 'url', ...kCategories.map(([, title]) => title)];
const width = (c) => Math.max(c.length, ...rows.map((r) => String(r[c] ?? '-').length));
const line = (cells) => `| ${cells.join(' | ')} |`;
console.log(line(columns.map((c) => c.padEnd(width(c)))));
console.log(line(columns.map((c) => '-'.repeat(width(c)))));
for (const r of rows) console.log(line(columns.map((c) => String(r[c] ?? '-').padEnd(width(c)))));
if (problems.length) console.log(`\nNot passed:\n  ${problems.join('\n  ')}`);
process.exitCode = failed ? 1 : 0;
