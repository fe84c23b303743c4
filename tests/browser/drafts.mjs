// Drafts and scheduled publishing as the newsroom uses them: a draft kept
// from the editor is listed in the console and nowhere on the site, then
// published; a draft scheduled a few seconds ahead appears at its time; a
// writer (only the key to keep drafts) can submit a draft for review but
// not publish it, not even by posting the form himself, and the editors
// find it waiting on their home.
//   node drafts.mjs BASE_URL SCREENSHOT_FOLDER   (the admin password in
//   ORVO_PASSWORD; `orvopro` and the instance in ORVO_BIN and ORVO_INSTANCE)
import { execFileSync } from 'node:child_process';
import { check, fillBody, runSteps } from './harness.mjs';

const kRun = Date.now().toString(36);
const kTitle = `Lantern festival draft ${kRun}`;
const kTimed = `Night market timed ${kRun}`;
const kWriterTitle = `Writer pitch ${kRun}`;
const kWriter = { name: `writer${kRun}`, password: `pen of ${kRun}` };
const kNewsEditor = '/admin/news/NewsAdd.asp?CategoryName=News&CategoryID=1';
const kAdded = 'The article has been added.';

// "YYYY-MM-DDTHH:MM:SS" of local time `ms`, as a datetime-local input takes it.
function localInput(ms) {
  const d = new Date(ms);
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
}

// The article page an article of News published at local time `ms` gets.
function newsPageAt(ms) {
  const [date, time] = localInput(ms).split('T');
  return `/news/${date.replaceAll('-', '')}/${time.replaceAll(':', '')}.htm`;
}

async function logInAs(t, name, password) {
  const { page } = t;
  await page.goto(t.url('/admin/index.htm'));
  await page.getByLabel('User name').fill(name);
  await page.getByLabel('Password').fill(password);
  await Promise.all([
    page.waitForURL((url) => url.pathname === '/admin/base/menu.asp'),
    page.getByRole('button', { name: 'Log in' }).click(),
  ]);
}

async function logOut(t) {
  await t.page.goto(t.url('/admin/base/menu.asp'));
  await Promise.all([t.page.waitForURL(/\/admin\/index\.htm/), t.page.locator('#logout').click()]);
}

// What a reader gets at `path`: its status and text.
async function readerGets(t, path) {
  const res = await t.page.request.get(t.url(path));
  return { status: res.status(), text: await res.text() };
}

async function fillArticle(page, title, body) {
  await page.getByLabel('Title', { exact: true }).fill(title);
  await fillBody(page, `<p>${body}</p>`);
  // Listed on its category's index page once published.
  await page.locator('#NewsRate-2').check();
}

// The draft an editor page's address names.
function draftOf(page) {
  return new URL(page.url()).searchParams.get('DraftID');
}

async function logIn(t) {
  await logInAs(t, 'admin', t.password);
}

// Kept from the editor: the editor of the draft comes back with a notice.
async function saveDraft(t) {
  const { page } = t;
  await page.goto(t.url(kNewsEditor));
  for (const id of ['#save-draft', '#publish', '#publish-at', '#schedule', '#submit-review'])
    check(await page.locator(id).isVisible(), `the editor has no ${id}`);
  await fillArticle(page, kTitle, `Paper lanterns ${kRun}`);
  t.state.savedAt = Date.now();
  await Promise.all([page.waitForURL(/DraftID=\d+/), page.locator('#save-draft').click()]);
  t.state.savedUntil = Date.now();
  check((await page.locator('#notice').textContent()).includes('The draft is saved.'), 'no notice that the draft is saved');
  check((await page.getByLabel('Title', { exact: true }).inputValue()) === kTitle, 'the draft lost its title');
  t.state.draft = draftOf(page);
}

// Its preview shows it, and stores nothing.
async function previewDraft(t) {
  const { page } = t;
  const [tab] = await Promise.all([page.context().waitForEvent('page'), page.locator('#preview').click()]);
  await tab.waitForLoadState();
  check(await tab.locator('#preview-banner').isVisible(), 'the preview has no banner');
  check(await tab.getByText(kTitle).first().isVisible(), 'the preview does not show the title');
  await tab.screenshot({ path: t.shot('preview-tab'), fullPage: true });
  await tab.close();
  await page.bringToFront();
}

// The console home lists it among the user's drafts.
async function draftListed(t) {
  const { page } = t;
  await page.goto(t.url('/admin/base/menu.asp'));
  const link = page.locator(`#draft-open-${t.state.draft}`);
  check((await link.textContent()) === kTitle, 'the home does not list the draft');
}

// Readers find nothing: not the page it would get if published then, not on
// its category's page, not in the search.
async function draftInvisible(t) {
  for (let ms = t.state.savedAt - 1000; ms <= t.state.savedUntil + 1000; ms += 1000) {
    const { status } = await readerGets(t, newsPageAt(ms));
    check(status === 404, `${newsPageAt(ms)} answers ${status}`);
  }
  const category = await readerGets(t, '/news/Index.htm');
  check(category.status === 200, `the category page answers ${category.status}`);
  check(!category.text.includes(kTitle), 'the category page lists the draft');
  await t.page.goto(t.url(`/search.asp?keyword=${encodeURIComponent(kRun)}`));
  check((await t.page.getByText(kTitle).count()) === 0, 'the search finds the draft');
}

// The article an editor page's public link names, once the site shows it.
async function publicPage(t, title) {
  const link = t.page.locator('#public-link a').first();
  const address = await link.getAttribute('href');
  const until = Date.now() + 15000;
  for (;;) {
    const { status, text } = await readerGets(t, new URL(address).pathname);
    if (status === 200 && text.includes(title)) return address;
    check(Date.now() < until, `${address} answers ${status} without the title`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

// Published from its editor: on the site, in the category and the search;
// the draft has become the article.
async function publishDraft(t) {
  const { page } = t;
  await page.goto(t.url(`/admin/news/NewsAdd.asp?DraftID=${t.state.draft}`));
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#publish').click()]);
  check((await page.content()).includes(kAdded), 'the publish was not added');
  await page.goto(t.url(`/admin/news/NewsAdd.asp?DraftID=${t.state.draft}`));
  check(new URL(page.url()).searchParams.has('NewsID'), 'the draft does not open its article');
  await publicPage(t, kTitle);
  const until = Date.now() + 15000;
  while (!(await readerGets(t, '/news/Index.htm')).text.includes(kTitle)) {
    check(Date.now() < until, 'the category page does not list the published draft');
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  await page.goto(t.url(`/search.asp?keyword=${encodeURIComponent(kRun)}`));
  check((await page.getByText(kTitle).count()) === 1, 'the search does not find the published draft');
  await page.goto(t.url('/admin/base/menu.asp'));
  check((await page.locator(`#draft-open-${t.state.draft}`).count()) === 0, 'the home still lists the draft');
}

// Scheduled four seconds ahead: not there before, then published at its time.
async function scheduleDraft(t) {
  const { page } = t;
  await page.goto(t.url(kNewsEditor));
  await fillArticle(page, kTimed, `Stalls open at dusk ${kRun}`);
  const at = Math.ceil((Date.now() + 4000) / 1000) * 1000;
  await page.locator('#publish-at').fill(localInput(at));
  await Promise.all([page.waitForURL(/Done=schedule/), page.locator('#schedule').click()]);
  check(await page.locator('#draft-scheduled').isVisible(), 'the editor does not say when it is published');
  check(await page.locator('#unschedule').isVisible(), 'the scheduled draft cannot be taken back');
  const draft = draftOf(page);
  check(Date.now() < at, 'scheduling took longer than the time it was given');
  // Its editor opens the article once it is published.
  const editor = t.url(`/admin/news/NewsAdd.asp?DraftID=${draft}`);
  for (;;) {
    await page.goto(editor);
    if (new URL(page.url()).searchParams.has('NewsID')) break;
    check(Date.now() < at + 6000, 'the scheduled draft was not published within 5 s of its time');
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  const publishedBy = Date.now();
  check(publishedBy >= at, 'the scheduled draft was published before its time');
  await publicPage(t, kTimed);
  await page.goto(t.url(`/search.asp?keyword=${encodeURIComponent(kTimed)}`));
  check((await page.getByText(kTimed).count()) === 1, 'the scheduled draft is not found once');
}

// A writer, made with `orvopro user`: only the key to keep drafts.
async function writerMade(t) {
  execFileSync(process.env.ORVO_BIN, [
    'user', process.env.ORVO_INSTANCE, kWriter.name,
    '--password', kWriter.password, '--purview', '', '--systemset', 'news|draft',
  ]);
  await logOut(t);
  await logInAs(t, kWriter.name, kWriter.password);
}

// His editor keeps and submits, and publishes nothing.
async function writerSubmits(t) {
  const { page } = t;
  await page.goto(t.url(kNewsEditor));
  for (const id of ['#publish', '#schedule', '#publish-at', '#save'])
    check((await page.locator(id).count()) === 0, `the writer's editor has ${id}`);
  await fillArticle(page, kWriterTitle, `An idea ${kRun}`);
  await Promise.all([page.waitForURL(/Done=review/), page.locator('#submit-review').click()]);
  check((await page.locator('#draft-state').textContent()).includes('in review'), 'the draft is not in review');
  t.state.writerDraft = draftOf(page);
  await page.goto(t.url('/admin/base/menu.asp'));
  check(await page.locator(`#draft-open-${t.state.writerDraft}`).isVisible(), "the writer's home does not list his draft");
}

// An ADD with his DraftID, posted from his own console page, is refused.
async function writerPostRefused(t) {
  const { page } = t;
  await page.goto(t.url(`/admin/news/NewsAdd.asp?DraftID=${t.state.writerDraft}`));
  const answer = await page.evaluate(async ({ draft, title }) => {
    const token = document.querySelector('input[name=FormToken]').value;
    const body = new URLSearchParams({
      result: 'ADD', DraftID: draft, CategoryID: '1', CategoryName: 'News',
      Title: title, Content: '<p>sneaked</p>', Auditing: 'Yes', FormToken: token,
    });
    const res = await fetch('/admin/news/NewsSave.asp', { method: 'POST', body });
    return res.text();
  }, { draft: t.state.writerDraft, title: kWriterTitle });
  check(!answer.includes(kAdded), 'the writer published his draft');
  await page.goto(t.url(`/admin/news/NewsAdd.asp?DraftID=${t.state.writerDraft}`));
  check(draftOf(page) === t.state.writerDraft, 'the draft is gone');
  await page.goto(t.url(`/search.asp?keyword=${encodeURIComponent(kWriterTitle)}`));
  check((await page.getByText(kWriterTitle).count()) === 0, "the writer's draft is on the site");
}

// The editors' home lists it as waiting for review; opened, it can be published.
async function reviewWaiting(t) {
  const { page } = t;
  await logOut(t);
  await logInAs(t, 'admin', t.password);
  const link = page.locator(`#review-open-${t.state.writerDraft}`);
  check((await link.textContent()) === kWriterTitle, 'the home does not list the draft waiting for review');
  const row = page.locator(`#review-${t.state.writerDraft}`);
  check((await row.textContent()).includes(kWriter.name), 'the waiting draft does not name its author');
  await Promise.all([page.waitForURL(/DraftID=/), link.click()]);
  check(await page.locator('#publish').isVisible(), 'the reviewer cannot publish it');
}

const steps = [
  logIn,
  saveDraft,
  previewDraft,
  draftListed,
  draftInvisible,
  publishDraft,
  scheduleDraft,
  writerMade,
  writerSubmits,
  writerPostRefused,
  reviewWaiting,
];

const [base, shots] = process.argv.slice(2);
process.exitCode = await runSteps(steps, { base, shots, password: process.env.ORVO_PASSWORD });
