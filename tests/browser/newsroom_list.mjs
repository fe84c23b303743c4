// The newsroom's list and roles in the console, on a demo instance: the list
// of every category with each row's state, sorted by a column and paged, and
// a bulk action from it; a role chosen on the users page; an article added
// from the editor landing on the console's result page with its address and
// "live".
//   node newsroom_list.mjs BASE_URL SCREENSHOT_FOLDER   (the admin password in
//   ORVO_PASSWORD, the demo's database in ORVO_DEMO_DB)
import { execFileSync } from 'node:child_process';
import { check, fillBody, logInAsAdmin, runSteps } from './harness.mjs';

const kRun = Date.now().toString(36);
const kEditorName = `editor-${kRun}`;
const kTitle = `Ferry pier reopens ${kRun}`;
// Drafts beside the demo's twelve articles: one of each state, and enough
// more that the list has a second page.
const kDrafts = [
  { title: `Draft on the harbour ${kRun}`, state: 'draft', at: '' },
  { title: `Review of the budget ${kRun}`, state: 'review', at: '' },
  { title: `Scheduled match report ${kRun}`, state: 'scheduled', at: '2031-05-06 07:08:09' },
  ...Array.from({ length: 45 }, (_, i) => ({ title: `Filler ${String(i).padStart(2, '0')} ${kRun}`, state: 'draft', at: '' })),
];

function sql(statement) {
  const db = process.env.ORVO_DEMO_DB;
  if (/^postgres(ql)?:\/\//.test(db)) execFileSync('psql', [db, '-v', 'ON_ERROR_STOP=1', '-qc', statement]);
  else execFileSync('sqlite3', [db, statement]);
}

async function logIn(t) {
  await logInAsAdmin(t);
}

// The drafts go in as the editor's draft buttons store them.
function putDrafts() {
  const quoted = (s) => `'${s.replace(/'/g, "''")}'`;
  const rows = kDrafts.map((d) =>
    `(${quoted(d.title)}, ${quoted(d.state)}, '2', 'writer', 'writer', '2024-01-01 09:00:00', ${quoted(d.at)})`);
  sql(`INSERT INTO NewsDrafts (Title, State, CategoryID, Author, ChangedBy, ChangedAt, PublishAt) VALUES ${rows.join(', ')}`);
}

async function cellTexts(page, column) {
  return page.locator(`#article-list tbody tr td:nth-child(${column})`).allTextContents();
}

// From the menu, the list of every category: articles of several
// categories and the drafts, each row's state in its state cell.
async function everyCategory(t) {
  const { page } = t;
  putDrafts();
  await Promise.all([page.waitForURL(/NewsManage\.asp/), page.locator('#nav-list').click()]);
  const rows = page.locator('#article-list tbody tr');
  check((await rows.count()) === 50, `the first page has ${await rows.count()} rows`);
  await Promise.all([page.waitForURL(/sort=state/), page.locator('#sort-state').click()]);
  const categories = new Set(await cellTexts(page, 3));
  check(categories.size >= 2, `the rows are of the categories ${[...categories]}`);
  const states = new Set(await page.locator('#article-list td.state').allTextContents());
  for (const state of ['draft', 'in review', 'scheduled for 2031-05-06 07:08:09'])
    check(states.has(state), `no row is "${state}": ${[...states]}`);
  await Promise.all([page.waitForURL(/dir=desc/), page.locator('#sort-state').click()]);
  const last = new Set(await page.locator('#article-list td.state').allTextContents());
  check(last.has('published'), `sorted the other way, no row is published: ${[...last]}`);
  const draft = page.locator('#article-list tr.draft').first();
  check((await draft.locator('input[type=checkbox]').count()) === 0, 'a draft has a checkbox');
  const link = await draft.locator('a').first().getAttribute('href');
  check(/^\/admin\/news\/NewsAdd\.asp\?DraftID=\d+$/.test(link), `a draft links to ${link}`);
}

// Sorted by title, the rows come in the order of their titles, and the other way round.
async function sortByTitle(t) {
  const { page } = t;
  await Promise.all([page.waitForURL(/sort=title&dir=asc/), page.locator('#sort-title').click()]);
  const up = await cellTexts(page, 2);
  const sorted = [...up].sort((a, b) => (Buffer.from(a) < Buffer.from(b) ? -1 : 1));
  check(JSON.stringify(up) === JSON.stringify(sorted), `ascending, the titles read ${up.slice(0, 5)}...`);
  await Promise.all([page.waitForURL(/sort=title&dir=desc/), page.locator('#sort-title').click()]);
  const down = await cellTexts(page, 2);
  check(down[0] > up[0] && down[0] >= down[down.length - 1], `descending, the titles begin ${down.slice(0, 3)}`);
  t.state.firstPage = down;
}

// The next page goes on where the first ended, and the previous one leads back.
async function nextAndPrevious(t) {
  const { page } = t;
  await Promise.all([page.waitForURL(/Page=2/), page.locator('#page-next').click()]);
  const second = await cellTexts(page, 2);
  check(second.length > 0, "the second page is empty");
  check(second.every((title) => !t.state.firstPage.includes(title)), 'the second page repeats the first');
  check(second[0] <= t.state.firstPage.at(-1), `the second page begins with ${second[0]}`);
  check((await page.locator('#page-next').count()) === 0, 'the last page links to a next one');
  await Promise.all([page.waitForURL((url) => !url.search.includes('Page=')), page.locator('#page-prev').click()]);
  const again = await cellTexts(page, 2);
  check(JSON.stringify(again) === JSON.stringify(t.state.firstPage), 'Previous led to another first page');
}

// Ticked in the list of every category, an article's category goes with the
// bulk form (the page's script names it) and articles of other categories
// wait; withdrawn, the browser lands on the result page, and the list says so.
async function bulkFromEveryCategory(t) {
  const { page } = t;
  await page.goto(t.url('/admin/news/NewsManage.asp?sort=date&dir=desc&State=published'));
  const first = page.locator('#article-list tbody tr[data-news-id]').first();
  const id = await first.getAttribute('data-news-id');
  const box = page.locator(`#select-${id}`);
  await box.check();
  const chain = await box.getAttribute('data-chain');
  const others = page.locator(`input[name=DelID]:not([data-chain="${chain}"])`);
  check((await others.count()) > 0, 'every article of the page is of one category');
  check(await others.first().isDisabled(), 'an article of another category can be ticked too');
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#bulk-withdraw').click()]);
  const notice = await page.locator('#notice').textContent();
  check(notice.includes('The selected articles have been withdrawn.'), `the result page reads ${notice}`);
  await page.goto(t.url('/admin/news/NewsManage.asp?State=withdrawn'));
  check((await page.locator(`#article-${id} td.state`).textContent()) === 'withdrawn', 'the list does not say withdrawn');
}

// A new user made an editor by the role alone: the role ticks its keys; he
// is shown as an editor when opened again, and a key ticked by hand makes
// the role "custom".
async function roleChosen(t) {
  const { page } = t;
  await Promise.all([page.waitForURL(/UserManage\.asp/), page.locator('#nav-users').click()]);
  await page.getByLabel('User name').fill(kEditorName);
  await page.getByLabel('New password').fill('a long password 1');
  await page.locator('#Role').selectOption('editor');
  const ticked = await page.locator('input[name=Key]:checked').evaluateAll((boxes) => boxes.map((b) => b.value));
  for (const key of ['news|draft', 'news|he|draft', 'news|add', 'news|auditing', 'specialty|updatespecialty'])
    check(ticked.includes(key), `the editor role did not tick ${key}: ${ticked}`);
  check(!ticked.includes('news|unfiltered'), 'the editor role ticked news|unfiltered');
  await Promise.all([page.waitForLoadState('load'), page.locator('#save-user').click()]);
  check(await page.locator('#notice').isVisible(), 'the user was not stored');
  const row = page.locator('#user-list tr', { hasText: kEditorName });
  await Promise.all([page.waitForURL(/UserID=/), row.locator('a').first().click()]);
  check((await page.locator('#Role').inputValue()) === 'editor', `he shows as ${await page.locator('#Role').inputValue()}`);
  await page.locator('input[name=Key][value="news|unfiltered"]').check();
  check((await page.locator('#Role').inputValue()) === 'custom', 'a key ticked by hand kept the role');
}

// An article added from the editor lands on the result page: the engine's
// message, the public address, and "live" once the publisher has written it.
async function addLandsOnResult(t) {
  const { page } = t;
  await page.goto(t.url('/admin/news/NewsAdd.asp?CategoryName=News&CategoryID=1'));
  await page.getByLabel('Title', { exact: true }).fill(kTitle);
  await fillBody(page, '<p>The pier takes boats again from Monday.</p>');
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#save').click()]);
  const notice = await page.locator('#notice').textContent();
  check(notice.includes('The article has been added.'), `the result page reads ${notice}`);
  const address = page.locator('[id^=done-address-]');
  check((await address.count()) === 1, 'the result page shows no address');
  const href = await address.getAttribute('href');
  check(href.startsWith(t.url('/')) && href.endsWith('.htm'), `the address is ${href}`);
  await page.locator('.publish-state', { hasText: /^live$/ }).waitFor({ timeout: 15000 });
  const answer = await page.request.get(href);
  check(answer.status() === 200 && (await answer.text()).includes(kTitle), `the public page answers ${answer.status()}`);
  for (const link of ['#done-list', '#done-new', '[id^=done-edit-]'])
    check((await page.locator(link).count()) === 1, `the result page has no ${link}`);
}

const steps = [logIn, everyCategory, sortByTitle, nextAndPrevious, bulkFromEveryCategory, roleChosen, addLandsOnResult];

const [base, shots] = process.argv.slice(2);
process.exitCode = await runSteps(steps, { base, shots, password: process.env.ORVO_PASSWORD });
